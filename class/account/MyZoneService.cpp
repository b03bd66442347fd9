/*
 * Requests the profile of a user and copies the attributes of the reply's root into members. User
 * id and session go into the URL; the body carries the time and a digest computed from that time
 * and the user id. The digest and the time sent must come from the same text, so the time is
 * formatted once and used for both.
 */
#include "account/MyZoneService.h"

#include <cstdio>

#include "account/AccountHost.h"
#include "codec/Digest.h"
#include "foundation/Clock.h"
#include "foundation/Defaults.h"
#include "service/OperatorConfig.h"
#include "service/SingletonState.h"
#include "util/Utils.h"
#include "xml/XmlElement.h"

void MyZoneService::getMyZoneInfoAndSessionFromFunc(const std::string& userid, const std::string& session,
                                                    const std::string& fromFunc) {
    SingletonState& state = SingletonState::sharedStateInstance();
    state.setError_class("MyZoneService_getMyZoneInfo");
    setHandle(kHandle);
    char buffer[64];
    // "%f" prints the product in full, without an exponent, and the cut at the point drops the
    // fraction instead of rounding: a clock value of 1.5 becomes "1500.000000" and then "1500".
    std::snprintf(buffer, sizeof buffer, "%f", fnd::Clock::current().wallNow() * 1000.0);
    std::string time = buffer;
    time = time.substr(0, time.find('.'));
    InitOptionURL(account::hostOfRole(1) + "/reader/bc_reader_bookroom.php",
                  QueryParams().add("user_id", userid).add("session", session));
    addParamWithValue(std::string("PostTime"), time);
    addParamWithValue(std::string("PostToken"), postToken(time, userid));
    sendPost();
    state.setError_class(fromFunc);
}

std::string MyZoneService::dataToString(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The bytes are read as unsigned: a negative char would give a negative index into kHex. The
    // byte 0xE4 yields "e" from its upper half and "4" from its lower one.
    for (unsigned char c : bytes) {
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
    }
    return out;
}

std::string MyZoneService::postToken(const std::string& time, const std::string& userid) {
    // The outer digest runs over the hexadecimal text of the inner one, not over its raw bytes.
    return codec::md5Hex(codec::sha1Hex(time + userid));
}

ServiceBase::ReplyForm MyZoneService::replyForm() const {
    return {"root", {}, {}};
}

void MyZoneService::parseReply(const xml::Element& root) {
    // An empty root leaves the loaded profile as it was; otherwise all six values are replaced,
    // absent attributes included.
    if (!root) return;
    phone_ = root.optionalAttribute("account");
    email_ = root.optionalAttribute("email");
    uid_ = root.optionalAttribute("uid");
    nickname_ = root.optionalAttribute("nickname");
    gender_ = root.optionalAttribute("gender");
    birthday_ = root.optionalAttribute("birthday");
}
