#pragma once
// One book of a rank page; no screen sends the rank request.
#include <optional>
#include <string>

#include "foundation/Object.h"

class RankItem : public fnd::Object {
public:
    std::optional<std::string> booName;
    std::optional<std::string> artist;
    std::optional<std::string> type;
    std::optional<std::string> imgUrl;
    std::optional<std::string> bookId;
    std::optional<std::string> bookDescribe;

    std::string className() const override { return "RankItem"; }
};
