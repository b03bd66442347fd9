#pragma once
// Tells the server that the user has looked at a book; the reply is not read.
#include <string>

#include "service/ServiceBase.h"

class SeenService : public ServiceBase {
public:
    static constexpr int kHandle = 9;

    SeenService();

    void getData(const std::string& bookId);

    std::string className() const override { return "SeenService"; }
};
