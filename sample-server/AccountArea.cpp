#include "AccountArea.h"

#include <map>
#include <memory>
#include <mutex>
#include <random>

#include "RequestChecks.h"

namespace sample {
namespace {

struct Account {
    std::string userid;
    std::string session;
    std::string nickname;
};

// Guest accounts by device identifier: the same device joining again gets its account back.
class Accounts {
public:
    Account join(const std::string& imei) {
        std::lock_guard lock(mutex_);
        auto it = byDevice_.find(imei);
        if (it != byDevice_.end()) return it->second;
        Account account;
        account.userid = std::to_string(nextId_++);
        account.session = newSession();
        account.nickname = "书友" + account.userid;
        byDevice_[imei] = account;
        return account;
    }

private:
    std::string newSession() {
        static constexpr char kHex[] = "0123456789abcdef";
        std::uniform_int_distribution<int> digit(0, 15);
        std::string out;
        for (int i = 0; i < 32; ++i) out.push_back(kHex[digit(random_)]);
        return out;
    }

    std::mutex mutex_;
    std::map<std::string, Account> byDevice_;
    long long nextId_ = 8000101;
    std::mt19937 random_{std::random_device{}()};
};

void append(std::vector<std::string>& to, std::vector<std::string> from) {
    for (auto& p : from) to.push_back(std::move(p));
}

}  // namespace

void AccountArea::install(Router& router, SampleContext& context) {
    auto accounts = std::make_shared<Accounts>();
    router.add(
        "POST", "/appapi/login_server/app_member_login_server.php",
        [&context, accounts](const SampleRequest& request, std::vector<std::string>& problems) {
            append(problems, RequestChecks::suffix(request, context.op));
            append(problems, RequestChecks::queryFields(request, {"token"}));
            append(problems, RequestChecks::signature(request, context.op, "key"));
            append(problems, RequestChecks::formFields(request, {"imei"}));
            if (!problems.empty()) {
                return SampleReply::xml(
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><error/></root>\n");
            }
            const Account account = accounts->join(*request.formValue("imei"));
            return SampleReply::xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><Lottery userid=\"" +
                                    account.userid + "\" session=\"" + account.session + "\" nickname=\"" +
                                    account.nickname + "\"/></root>\n");
        });
}

}  // namespace sample
