#pragma once
// Sends a reader's score of a book ("tag/bc_book_iwatch.php" with "scores"); the reply is not read.
#include <string>

#include "service/ServiceBase.h"

class AddScoresService : public ServiceBase {
public:
    static constexpr int kHandle = 3;

    AddScoresService();

    void getDataTheScores(const std::string& bookId, const std::string& score);

    std::string className() const override { return "AddScoresService"; }
};
