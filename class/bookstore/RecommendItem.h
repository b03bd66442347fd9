#pragma once
// One book of the recommendation request; no screen sends it.
#include <optional>
#include <string>

#include "foundation/Object.h"

class RecommendItem : public fnd::Object {
public:
    std::optional<std::string> rebookId;
    std::optional<std::string> rebookName;
    std::optional<std::string> rebookDescri;
    std::optional<std::string> rebookImgurl;

    std::string className() const override { return "RecommendItem"; }
};
