// Feeds arbitrary bytes, read in their declared character set as the server-call layer reads a reply
// (bytes it would fail are left out), to the reply reader of each account service: login, profile, its
// edits, password change and recovery, e-mail binding, the activation code of a phone binding, feedback
// and the version check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "account/BindEmailService.h"
#include "account/ChangeUserInforService.h"
#include "account/GetActiveCodeService.h"
#include "account/LoginService.h"
#include "account/ModifyService.h"
#include "account/MyZoneService.h"
#include "account/PwdBackByEmailService.h"
#include "account/PwdModifyService.h"
#include "account/SuggestService.h"
#include "account/VerService.h"
#include "fuzz/ReplyFeeding.h"

using folia::fuzz::feed;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto reply = folia::fuzz::replyText(data, size);
    if (!reply) return 0;
    const std::string& text = *reply;
    feed<LoginService>(text);
    feed<MyZoneService>(text);
    feed<ModifyService>(text);
    feed<ChangeUserInforService>(text);
    feed<PwdModifyService>(text);
    feed<PwdBackByEmailService>(text);
    feed<BindEmailService>(text);
    feed<GetActiveCodeService>(text);
    // Feedback keeps the whole reply as its result.
    if (feed<SuggestService>(text).result() != text) std::abort();
    // The update check reads the server's version as its leading digits: never a negative number.
    if (feed<VerService>(text).serverVersion() < 0) std::abort();
    return 0;
}
