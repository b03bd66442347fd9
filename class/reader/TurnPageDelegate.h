#pragma once
// Hears of the page turner's page moves and shows or hides the reading screen's menu. The turner calls
// every operation, so each one must be implemented.
class TurnPageDelegate {
public:
    virtual ~TurnPageDelegate() = default;
    // next: a move to the following page (false: the preceding one). False: the delegate has made that
    // page its current one and the turner completes the turn. True: the move leaves the chapter, the
    // delegate has taken over (it may rebuild the turner before returning) and the turner turns nothing.
    virtual bool pageMoveFinish(bool next) = 0;
    virtual void hiddenControView() = 0;
    virtual void showControView() = 0;
};
