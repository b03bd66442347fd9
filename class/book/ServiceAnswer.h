#pragma once
// Whether a failed call got an answer at all. The service layer reports an error status and an empty
// body as failures, as it does a time-out or a lost connection; a screen whose call has a failure
// text of its own ("评论失败!", "添加失败") shows that text for an answer that is no usable reply,
// and keeps the network's error for a call that got no answer.
#include "net/HttpRequest.h"
#include "service/ServiceBase.h"

// The server answered the service's last request, with whatever status and body.
inline bool serviceGotAnswer(const ServiceBase& service) {
    return service.request() && service.request()->errorKind() == net::ErrorKind::None;
}
