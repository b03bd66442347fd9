#pragma once
// The account host's endpoints: the guest join, login by phone or e-mail and password, the profile and
// its edit, the password change and recovery, the phone binding (confirmed once the app's binding SMS
// is in the outbox the server was told of, or marked received through "/sample/sms_received"), the
// e-mail binding, and the reader host's feedback endpoint. Accounts live in UserState while the server
// runs; it starts with one demo account.
#include "Router.h"
#include "SampleContext.h"

namespace sample {

class AccountArea {
public:
    static void install(Router& router, SampleContext& context);
};

}  // namespace sample
