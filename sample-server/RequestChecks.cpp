/*
 * Checks requests against the operator's rules and returns each mismatch as a readable sentence.
 * The functions keep no state and decide nothing about the reply: callers add the sentences to the
 * request's problems. Device and signature checks draw their secrets and constants from the
 * SampleOperator passed in, so they follow the values the server was given. Within one check the
 * tests go from presence to form to value, so that a later test can rely on the earlier ones.
 */
#include "RequestChecks.h"

#include <algorithm>

#include "codec/Digest.h"

namespace sample {
namespace {

// Empty text is not a number here, which lets isNumberList() reject an empty piece without a test
// of its own.
bool allDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// True for empty text, so the caller has to check the length as well.
bool isLowerHex(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

std::vector<std::string> RequestChecks::suffix(const SampleRequest& request, const SampleOperator& op) {
    std::vector<std::string> problems;
    const std::pair<const char*, const char*> fixed[] = {
        {"soft_id", "12"}, {"ver", "130312"}, {"platform", "ios"}, {"placeid", "111111"}};
    for (const auto& [name, value] : fixed) {
        const auto got = request.queryValue(name);
        if (!got) {
            problems.push_back(std::string("device suffix: missing ") + name);
        } else if (*got != value) {
            problems.push_back(std::string("device suffix: ") + name + " is \"" + *got + "\", not \"" +
                               value + "\"");
        }
    }
    for (const char* name : {"sysname", "sysvers", "mod"}) {
        if (!request.queryValue(name)) problems.push_back(std::string("device suffix: missing ") + name);
    }
    const auto imei = request.queryValue("imei");
    if (!imei) {
        problems.push_back("device suffix: missing imei");
    } else if (imei->size() != 32 || !isLowerHex(*imei)) {
        problems.push_back("device suffix: imei is not an MD5 in lower-case hex");
    }
    const auto enc = request.queryValue("enc");
    if (!enc) {
        // The length is tested first: with 18 characters, taking the text from position 5 cannot
        // throw and leaves exactly 13 characters for the timestamp.
        problems.push_back("device suffix: missing enc");
    } else if (enc->size() != 18) {
        problems.push_back("check value enc has " + std::to_string(enc->size()) + " characters, not 18");
    } else {
        const std::string timestamp = enc->substr(5);
        if (!allDigits(timestamp)) {
            problems.push_back("check value enc: timestamp part is not 13 digits");
        } else if (enc->substr(0, 5) != op.encPrefix(timestamp)) {
            // The expected prefix depends on the timestamp the request itself carries; the
            // timestamp is not compared with the clock.
            problems.push_back("check value enc is wrong (got \"" + enc->substr(0, 5) + "\", expected \"" +
                               op.encPrefix(timestamp) + "\")");
        }
    }
    return problems;
}

std::vector<std::string> RequestChecks::signature(const SampleRequest& request, const SampleOperator& op,
                                                  const std::string& signatureField) {
    const auto key = request.formValue(signatureField);
    const auto timestamp = request.formValue("timestamp");
    std::vector<std::string> problems;
    if (!key) problems.push_back("signature: missing field " + signatureField);
    if (!timestamp) {
        problems.push_back("signature: missing field timestamp");
    } else if (!allDigits(*timestamp)) {
        problems.push_back("signature: timestamp is not a decimal number");
    }
    // The secret comes first, then the timestamp text exactly as sent. The comparison also runs
    // for a timestamp that is not a number, so one request can yield both problems. If either
    // field is missing it is skipped, as that has been reported already.
    if (key && timestamp && *key != codec::md5Hex(op.signingSecret + *timestamp)) {
        // The expected digest is not logged: it would let a reader of the log sign requests.
        problems.push_back("signature: " + signatureField + " does not match the timestamp");
    }
    return problems;
}

std::vector<std::string> RequestChecks::formFields(const SampleRequest& request,
                                                   const std::vector<std::string>& names) {
    std::vector<std::string> problems;
    for (const auto& name : names) {
        // Only presence counts: a field sent with an empty value passes. Problems come in the
        // order of names.
        if (!request.formValue(name)) problems.push_back("missing form field " + name);
    }
    return problems;
}

std::vector<std::string> RequestChecks::queryFields(const SampleRequest& request,
                                                    const std::vector<std::string>& names) {
    std::vector<std::string> problems;
    for (const auto& name : names) {
        if (!request.queryValue(name)) problems.push_back("missing query field " + name);
    }
    return problems;
}

// Cuts the text at each "_" and requires digits in every piece: "12_7_30" passes with a count of
// 3, while "12__7" and "12_" fail on an empty piece. At least one piece is always examined, so
// empty text fails and a count of 0 never passes.
bool RequestChecks::isNumberList(const std::string& text, size_t count) {
    size_t pieces = 0;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('_', start);
        const std::string piece =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!allDigits(piece)) return false;
        ++pieces;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return pieces == count;
}

}  // namespace sample
