#pragma once
// What a screen with the shelf's side panel answers to be told of a sideways finger drag: how far the
// finger has moved since it touched down, and that the drag is over.
class SidePanelDragTarget {
public:
    virtual ~SidePanelDragTarget() = default;
    virtual void cancleDirAction(float distance) = 0;
    virtual void moveDirEnd() = 0;
};
