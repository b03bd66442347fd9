#pragma once
// What the owner of a service hears about its request, told which service by its handle. Every
// operation is optional; the defaults do nothing.

class ServiceDelegate {
public:
    virtual ~ServiceDelegate() = default;
    virtual void serviceStarted(int) {}
    // The reply has been parsed into the service's properties.
    virtual void serviceFinished(int) {}
    // No connection, a time-out, an error status, a reply that held no text, or one that is not the reply
    // the call asked for (not the XML document of its form).
    virtual void serviceFailed(int) {}
};
