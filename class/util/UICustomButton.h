#pragma once
// A plain button that carries the book and package it stands for as text, so one action can serve
// every package button, its delete badge and its information button. Each field is absent until set.
//
// state() here is the package state text ("0" queued, "1" downloading, "2" downloaded, "3" failed); the
// control state stays reachable as ui::Control::state().
#include <optional>
#include <string>

#include "ui/Button.h"

class UICustomButton : public ui::Button {
public:
    explicit UICustomButton(const gfx::Rect& frame = {}) : ui::Button(frame, ui::ButtonType::Custom) {}

    const std::optional<std::string>& itemId() const { return itemId_; }
    void setItemId(std::optional<std::string> v) { itemId_ = std::move(v); }
    const std::optional<std::string>& bagId() const { return bagId_; }
    void setBagId(std::optional<std::string> v) { bagId_ = std::move(v); }
    const std::optional<std::string>& state() const { return state_; }
    void setState(std::optional<std::string> v) { state_ = std::move(v); }
    const std::optional<std::string>& bagName() const { return bagName_; }
    void setBagName(std::optional<std::string> v) { bagName_ = std::move(v); }
    const std::optional<std::string>& auther() const { return auther_; }
    void setAuther(std::optional<std::string> v) { auther_ = std::move(v); }
    const std::optional<std::string>& bookName() const { return bookName_; }
    void setBookName(std::optional<std::string> v) { bookName_ = std::move(v); }

private:
    std::optional<std::string> itemId_;
    std::optional<std::string> bagId_;
    std::optional<std::string> state_;
    std::optional<std::string> bagName_;
    std::optional<std::string> auther_;
    std::optional<std::string> bookName_;
};
