#pragma once
// The host-list refresh from the operator's fixed platform host. Start-up writes the built-in list once
// (saveDefaultUrl, while the setting "saveUrl" is not "1") and sends a refresh at every start:
//
//     auto refresh = std::make_shared<GetUrlService>();
//     refresh->setIsalert(true);
//     refresh->getUrl();   // keep `refresh` until the app ends; no delegate is needed
//
// The reply replaces "url.plist" and the partner domains under "squaredomainsGroup".
#include <string>

#include "service/ServiceBase.h"

class GetUrlService : public ServiceBase {
public:
    void getUrl();
    std::string dataFilePath() const;
    // Writes the built-in list; a failed write is not reported.
    void saveDefaultUrl();

    // Host names or numeric IPv4 addresses, each with an optional ":port".
    static bool isValidHost(const std::string& host);

    std::string className() const override { return "GetUrlService"; }

protected:
    void parseXML(const std::string& text) override;
};
