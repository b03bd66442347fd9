#pragma once
// Sends the reader's feedback as a GET to the feedback endpoint of the reader host:
// `getDataContact(content, contact)`, both sent as their GB18030 bytes, with the stored "userid" (or
// "8000000") and "session". In serviceFinished(9) result is the whole reply text ("1": received).
#include <optional>
#include <string>

#include "service/ServiceBase.h"

class SuggestService : public ServiceBase {
public:
    static constexpr int kHandle = 9;

    SuggestService();

    void getDataContact(const std::string& content, const std::string& contact);

    const std::optional<std::string>& result() const { return result_; }
    void setResult(std::optional<std::string> v) { result_ = std::move(v); }

    std::string className() const override { return "SuggestService"; }

protected:
    void parseXML(const std::string& text) override;

private:
    std::optional<std::string> result_;
};
