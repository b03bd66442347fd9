#pragma once
// Class-level helpers several subsystems share: the host of a role, the signature of the account
// calls, the member test, the phone and e-mail format tests and the machine test. Settings are read at
// each call. The view factories are in Utils+Views.cpp.
#include <optional>
#include <string>

class ServiceBase;

class Utils {
public:
    Utils() = delete;

    // The host of a role (0-3) from the host list, or "".
    static std::string getDefaultPathOfIndex(int role);

    // A bound account: "mobile", else "email", is a non-empty setting.
    static bool isMember();
    // The machine identifier contains "iPhone".
    static bool isIPhone();
    // Digits only, or empty, or absent.
    static bool matchPhone(const std::optional<std::string>& text);
    // The address pattern the account server accepts, or empty, or absent. Letters in \w are Unicode
    // letters, as in the pattern's original regular-expression dialect.
    static bool matchEmail(const std::optional<std::string>& text);

    // Signs an account request: adds the field `keyName` with MD5(key + t) and then `timeName` with t,
    // t being the current time in whole milliseconds since 1970.
    static void addParamForServiceKeyNameTimeNameAndKey(ServiceBase& service, const std::string& keyName,
                                                        const std::string& timeName, const std::string& key);
};
