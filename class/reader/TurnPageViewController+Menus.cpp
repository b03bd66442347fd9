/*
 * Builds the reading screen's overlay menus and answers their controls: a top and a bottom bar, a
 * settings popup and a page bubble for the jump slider. buildMenus creates them outside the
 * visible area, and the show, hide and setting methods move them in and out by changing frames.
 * Settings are kept as strings in fnd::Defaults, where buildMenus reads them back and page drawing
 * looks them up. A font or theme change therefore stores its values first, then cuts the chapter
 * into lines again, redraws a page and refreshes the jump slider.
 */
#include <cstdio>
#include <optional>

#include "foundation/Defaults.h"
#include "foundation/TextValue.h"
#include "frame/ScreenRegistry.h"
#include "frame/ScreenRequests.h"
#include "reader/ReadLocalService.h"
#include "reader/TurnDirectoryViewController.h"
#include "reader/TurnPageViewController.h"
#include "service/BreadcrumbScope.h"
#include "service/PVService.h"
#include "store/data.h"
#include "ui/Application.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"

namespace {

// An unset theme, or a stored word other than night, counts as day.
bool nightTheme() {
    return fnd::Defaults::standard().stringForKey("theme").value_or("") == "night";
}

std::shared_ptr<gfx::Image> themed(const std::string& day, const std::string& night, bool isNight) {
    return gfx::Image::named(isNight ? night : day);
}

std::shared_ptr<ui::Button> customButton(const gfx::Rect& frame) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    return button;
}

std::shared_ptr<ui::Label> menuLabel(const gfx::Rect& frame, const std::string& text) {
    auto label = ui::make<ui::Label>(frame);
    label->setText(text);
    label->setFont(gfx::Font::systemFont(15));
    label->setBackgroundColor(gfx::Color::clear());
    return label;
}

}  // namespace

// Creates the controls, restores their state from the stored settings and adds the four menus to
// the view. It has to run before themeChange, applyThemeImages or applyThemeColours, which expect
// the bar, popup and button members to exist.
void TurnPageViewController::buildMenus() {
    const double h = screenHeight();
    const bool night = nightTheme();
    auto weak = weakAs<TurnPageViewController>();
    // Wraps a member function as a touch handler. The controller holds the buttons and the buttons
    // hold their handlers, so a strong pointer here would form a cycle and keep the controller
    // alive. With the weak one, a touch after the controller is gone does nothing.
    auto act = [weak](void (TurnPageViewController::*fn)()) {
        return [weak, fn](ui::Control&) {
            if (auto self = weak.lock()) ((*self).*fn)();
        };
    };
    const auto up = ui::ControlEvents::TouchUpInside;

    // A top of -44 with a height of 44 puts the lower edge at 0, just above the screen; the bottom
    // bar starts at the screen height in the same way.
    _topMenu = ui::make<ui::ImageView>(gfx::Rect(0, -44, 320, 44));
    _topMenu->setUserInteractionEnabled(true);
    _topMenu->setTag(100);
    _jumpBack = customButton({0, 0, 44, 44});
    _jumpBack->addTarget(act(&TurnPageViewController::jumpBack), up);
    _jumpToIndex = customButton({44, 8.5, 40, 24});
    _jumpToIndex->setTitleForState("封面", ui::ControlState::Normal);
    _jumpToIndex->titleLabel()->setFont(gfx::Font::systemFont(15));
    _jumpToIndex->addTarget(act(&TurnPageViewController::jumpToIndex), up);
    _fontButton = customButton({188, 0, 44, 44});
    _fontButton->addTarget(act(&TurnPageViewController::setting), up);
    _jumpToDir = customButton({232, 0, 44, 44});
    _jumpToDir->addTarget(act(&TurnPageViewController::jumpToDir), up);
    _touchTag = customButton({276, 0, 44, 44});
    _touchTag->setImageForState(gfx::Image::named("booktag_1.png"), ui::ControlState::Normal);
    _touchTag->addTarget(act(&TurnPageViewController::touchTag), up);
    for (const auto& b : {_jumpBack, _jumpToIndex, _fontButton, _jumpToDir, _touchTag})
        _topMenu->addSubview(b);

    _bottomMenu = ui::make<ui::ImageView>(gfx::Rect(0, h, 320, 44));
    _bottomMenu->setUserInteractionEnabled(true);
    _bottomMenu->setTag(101);
    _preChapImgview = ui::make<ui::ImageView>(gfx::Rect(26, 7, 13.5, 9));
    _preChapLabel = menuLabel({10, 16, 50, 20}, "上一章");
    // The button has no picture of its own. Its frame, x 10 to 60 and y 7 to 37, spans both the
    // arrow and the label, so touching either one changes the chapter.
    auto pre = customButton({10, 7, 50, 30});
    pre->addTarget(act(&TurnPageViewController::jumpToPre), up);
    _nextChapImgview = ui::make<ui::ImageView>(gfx::Rect(276, 8, 13.5, 9));
    _nextChapLabel = menuLabel({260, 16, 50, 20}, "下一章");
    auto next = customButton({260, 7, 50, 30});
    next->addTarget(act(&TurnPageViewController::jumpToNext), up);
    if (!_sliderJump) _sliderJump = ui::make<ui::Slider>();
    _sliderJump->setFrame({70, 10, 186.5, 4.5});
    // One drag runs through three handlers: touching down brings up the page bubble, moving
    // updates its text, and letting go hides it and jumps. The page itself is not redrawn until
    // the release.
    _sliderJump->addTarget(act(&TurnPageViewController::jumpBegin), ui::ControlEvents::TouchDown);
    _sliderJump->addTarget(
        [weak](ui::Control& c) {
            // The cast is unchecked, which holds because this handler is attached to a slider and
            // to nothing else.
            if (auto self = weak.lock()) self->jumpMoving(static_cast<ui::Slider&>(c).value());
        },
        ui::ControlEvents::ValueChanged);
    _sliderJump->addTarget(
        [weak](ui::Control& c) {
            if (auto self = weak.lock()) self->jumpEnd(static_cast<ui::Slider&>(c).value());
        },
        up);
    _bottomMenu->addSubview(_preChapImgview);
    _bottomMenu->addSubview(_preChapLabel);
    _bottomMenu->addSubview(pre);
    _bottomMenu->addSubview(_nextChapImgview);
    _bottomMenu->addSubview(_nextChapLabel);
    _bottomMenu->addSubview(next);
    _bottomMenu->addSubview(_sliderJump);

    auto& defaults = fnd::Defaults::standard();
    // With a height of 167 the popup ends at y -20, wholly above the screen. hideSettingsPopup and
    // setting use the same resting frame, so a new size or position must be changed in all three.
    _cMenu = ui::make<ui::ImageView>(gfx::Rect(14.25, -187, 291.5, 167));
    _cMenu->setUserInteractionEnabled(true);
    _lightView = ui::make<ui::ImageView>(gfx::Rect(17, 28, 253.5, 47));
    _lightView->setUserInteractionEnabled(true);
    // Makes one of the two light buttons. The tag reaches lightValueChange as the direction: 1
    // lowers the slider, 2 raises it. The handler copies weak and tag because it outlives this
    // call.
    auto lightButton = [&](const gfx::Rect& frame, int tag) {
        auto b = customButton(frame);
        b->setTag(tag);
        b->addTarget(
            [weak, tag](ui::Control&) {
                if (auto self = weak.lock()) self->lightValueChange(tag);
            },
            up);
        _lightView->addSubview(b);
        return b;
    };
    _leftLight = lightButton({10, 14, 19.5, 18.5}, 1);
    _rightLight = lightButton({222, 14, 19.5, 18.5}, 2);
    _sliderLight = ui::make<ui::Slider>(gfx::Rect(29.5, 12.5, 190.5, 8.5));
    _sliderLight->setMinimumValue(0);
    // The upper limit equals the 0.6 from which lightProgressChange subtracts the slider value, so
    // the far right gives the black view an alpha of 0. Change both together.
    _sliderLight->setMaximumValue(0.6);
    _sliderLight->setContinuous(true);
    _sliderLight->setMaximumTrackImageForState(gfx::Image::named("readPopLight_1.png"),
                                               ui::ControlState::Normal);
    // LightValue is stored as a thousandfold of the slider value, so a stored 300 comes back as
    // 0.3. Dividing after the conversion to double keeps the fraction.
    _sliderLight->setValue(double(fnd::intValue(defaults.stringForKey("LightValue").value_or(""))) / 1000);
    _sliderLight->addTarget(
        [weak](ui::Control& c) {
            if (auto self = weak.lock()) self->lightProgressChange(static_cast<ui::Slider&>(c).value());
        },
        ui::ControlEvents::ValueChanged);
    _sliderLight->addTarget(act(&TurnPageViewController::lightProgressEnd), up);
    _lightView->addSubview(_sliderLight);
    _cMenu->addSubview(_lightView);

    // Makes one of the two font buttons. Both show the letter A, at size 15 for smaller and 21 for
    // larger, and the tag passed to fontChange is 1 for smaller and 2 for larger.
    auto fontButton = [&](const gfx::Rect& frame, int tag, double size) {
        auto b = customButton(frame);
        b->setTag(tag);
        b->setTitleForState("A", ui::ControlState::Normal);
        b->titleLabel()->setFont(gfx::Font::fontWithNameSize("TimesNewRomanPSMT", size));
        b->addTarget(
            [weak, tag](ui::Control&) {
                if (auto self = weak.lock()) self->fontChange(tag);
            },
            up);
        _cMenu->addSubview(b);
        return b;
    };
    _leftFont = fontButton({18.5, 78, 119, 39}, 1, 15);
    _rightFont = fontButton({148, 78, 119, 39}, 2, 21);
    _allDayLabel = menuLabel({25, 124, 40, 25}, "常亮");
    _cMenu->addSubview(_allDayLabel);
    // Starts in the position that lightChange last stored under isallday; a value other than 1
    // starts it off.
    _lightSwitch = ui::make<UILightSwitch>(gfx::Rect(80, 124, 85, 29),
                                           fnd::intValue(defaults.stringForKey("isallday").value_or("")) == 1
                                               ? UILightSwitch::kOn
                                               : UILightSwitch::kOff);
    _lightSwitch->setLightSwitchDelegate(weakAs<UILightSwitchDelegate>());
    // The switch takes 1 for the day look and 2 for the night look, here and in themeChange.
    _lightSwitch->setThemeFromFunc(night ? 2 : 1, "TurnPageViewController");
    _themeSwitch = ui::make<UIThemeSwitch>(gfx::Rect(180, 124, 85, 29),
                                           night ? UIThemeSwitch::kNight : UIThemeSwitch::kDay);
    _themeSwitch->setThemeSwitchDelegate(weakAs<UIThemeSwitchDelegate>());
    _cMenu->addSubview(_lightSwitch);
    _cMenu->addSubview(_themeSwitch);

    // The bubble is made only if there is none yet. Its look does not depend on the theme, so
    // applyThemeImages leaves it out.
    if (!_sMenu) {
        _sMenu = ui::make<ui::ImageView>(gfx::Rect(50, h, 220, 56));
        _sMenu->setImage(gfx::Image::named("alertChapBg.png"));
        auto name = ui::make<ui::Label>(gfx::Rect(0, 10, 220, 16));
        auto page = ui::make<ui::Label>(gfx::Rect(0, 36, 220, 14));
        name->setFont(gfx::Font::systemFont(16));
        page->setFont(gfx::Font::systemFont(14));
        // The order matters: jumpMoving finds these labels by position, the chapter name as
        // subview 0 and the page text as subview 1.
        for (const auto& l : {name, page}) {
            l->setTextColor(gfx::Color::rgb255(153, 153, 153));
            l->setBackgroundColor(gfx::Color::clear());
            l->setTextAlignment(gfx::TextAlignment::Center);
            _sMenu->addSubview(l);
        }
    }

    // Both calls reach into the controls of all the bars and the popup, so they come after the
    // last of these has been created.
    applyThemeImages(night);
    applyThemeColours(night, false);
    view()->addSubview(_topMenu);
    view()->addSubview(_bottomMenu);
    view()->addSubview(_cMenu);
    view()->addSubview(_sMenu);
}

// Sets each picture that has a day and a night variant. The bookmark button is left to
// refreshTagButton, because its picture depends on whether the page is tagged, not on the theme.
void TurnPageViewController::applyThemeImages(bool n) {
    const auto normal = ui::ControlState::Normal;
    _topMenu->setImage(themed("topMenuBg.png", "topMenuBg_night.png", n));
    _bottomMenu->setImage(themed("bottomMenuBg.png", "bottomMenuBg_night.png", n));
    _jumpBack->setBackgroundImageForState(themed("readBtn_back.png", "readBtn_back_night.png", n), normal);
    _jumpToIndex->setBackgroundImageForState(themed("readBtnbg.png", "readBtnbg_night.png", n), normal);
    _fontButton->setBackgroundImageForState(themed("readBtn_2.png", "readBtn_2_night.png", n), normal);
    _jumpToDir->setBackgroundImageForState(themed("readBtn_3.png", "readBtn_3_night.png", n), normal);
    _sliderJump->setMinimumTrackImageForState(themed("slider.png", "slider_night.png", n), normal);
    _sliderJump->setMaximumTrackImageForState(themed("slider.png", "slider_night.png", n), normal);
    _sliderJump->setThumbImageForState(themed("readSlider_action.png", "readSlider_action_night.png", n),
                                       normal);
    _cMenu->setImage(themed("readPop.png", "readPop_night.png", n));
    _lightView->setImage(themed("readPopLightViewBg.png", "readPopLightViewBg_night.png", n));
    _leftLight->setBackgroundImageForState(themed("readPopBtnLight_1.png", "readPopBtnLight_1_night.png", n),
                                           normal);
    _rightLight->setBackgroundImageForState(themed("readPopBtnLight_2.png", "readPopBtnLight_2_night.png", n),
                                            normal);
    _sliderLight->setMinimumTrackImageForState(themed("readPopLight_2.png", "readPopLight_2_night.png", n),
                                               normal);
    _leftFont->setBackgroundImageForState(themed("readPopFontBg.png", "readPopFontBg_night.png", n), normal);
    _rightFont->setBackgroundImageForState(themed("readPopFontBg.png", "readPopFontBg_night.png", n), normal);
    _preChapImgview->setImage(themed("dayLastArr_.png", "nightLastArr_.png", n));
    _nextChapImgview->setImage(themed("dayNextArr_.png", "nightNextArr_.png", n));
}

// Colours the menu texts. switched is false when buildMenus calls and true from themeChange; it
// selects between two sets of night greys, for example 92 against 119 for the chapter labels. The
// day colours are the same in both cases.
void TurnPageViewController::applyThemeColours(bool n, bool switched) {
    const auto normal = ui::ControlState::Normal;
    _jumpToIndex->setTitleColorForState(
        n ? gfx::Color::rgb255(131, 129, 130) : gfx::Color::rgb255(167, 160, 153), normal);
    const gfx::Color chapter = !n         ? gfx::Color::rgb255(100, 90, 80)
                               : switched ? gfx::Color::rgb255(119, 119, 119)
                                          : gfx::Color::rgb255(92, 92, 92);
    _preChapLabel->setTextColor(chapter);
    _nextChapLabel->setTextColor(chapter);
    const gfx::Color font = !n         ? gfx::Color::rgb255(94, 60, 35)
                            : switched ? gfx::Color::rgb255(149, 149, 149)
                                       : gfx::Color::rgb255(92, 92, 92);
    _leftFont->setTitleColorForState(font, normal);
    _rightFont->setTitleColorForState(font, normal);
    // On a theme switch this label keeps the colour it was given when the menus were built.
    if (!switched)
        _allDayLabel->setTextColor(n ? gfx::Color::rgb255(92, 92, 92) : gfx::Color::rgb255(100, 90, 80));
}

// Puts the popup back at once, without animation. The flag is cleared even when there is no popup,
// so the next call of setting starts from the closed state.
void TurnPageViewController::hideSettingsPopup() {
    if (_cMenu) {
        _cMenu->setFrame({14.25, -187, 291.5, 167});
        _cMenu->setHidden(true);
    }
    _isShowingCMenu = false;
}

// Slides both bars in, the top one to y 20 so that it clears the status bar shown with it. The
// settings popup begins closed. The slider and the bookmark button are refreshed here because the
// page may have changed while the bars were out of sight.
void TurnPageViewController::showControView() {
    const double h = screenHeight();
    ui::View::animateWithDuration(0.3, [&] {
        if (_topMenu) _topMenu->setFrame({0, 20, 320, 44});
        if (_bottomMenu) _bottomMenu->setFrame({0, h - 44, 320, 44});
    });
    ui::Application::shared().setStatusBarHidden(false);
    hideSettingsPopup();
    refreshMenu();
    refreshTagButton();
}

// Reverses showControView: the bars return to the frames buildMenus gave them, and the popup
// closes with them.
void TurnPageViewController::hiddenControView() {
    const double h = screenHeight();
    ui::View::animateWithDuration(0.3, [&] {
        if (_topMenu) _topMenu->setFrame({0, -44, 320, 44});
        if (_bottomMenu) _bottomMenu->setFrame({0, h, 320, 44});
    });
    ui::Application::shared().setStatusBarHidden(true);
    hideSettingsPopup();
}

// Toggles the settings popup, but only while there is chapter text for the settings to act on.
void TurnPageViewController::setting() {
    if (!chapterTextShown() || !_cMenu) return;
    const bool shown = _isShowingCMenu;
    // hideSettingsPopup may have hidden the view, so it must be made visible before it slides.
    // Closing through this method leaves it visible but parked above the screen.
    _cMenu->setHidden(false);
    ui::View::animateWithDuration(0.3, [&] { _cMenu->setFrame({14.25, shown ? -187.0 : 60.0, 291.5, 167}); });
    _isShowingCMenu = !shown;
    PVService::sharedPVService()->setPV("param_tch_ios1_24");
}

void TurnPageViewController::jumpBack() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Leads to the book's cover screen, going back to a detail screen directly below if there is one
// and pushing a new cover page otherwise. The status bar is shown first, since the reader hides it
// along with the menus.
void TurnPageViewController::jumpToIndex() {
    BreadcrumbScope crumb("TurnPageVC_jumpToIndex");
    if (!chapterTextShown()) return;
    ui::Application::shared().setStatusBarHidden(false);
    auto nav = navigationController();
    if (!nav) return;
    const auto& stack = nav->viewControllers();
    // Goes on only if this controller is on top and has a screen below it. This also ignores a
    // second touch once another screen has been pushed, and it keeps the size - 2 index in range.
    if (stack.size() < 2 || stack.back().get() != this) return;
    const auto& below = stack[stack.size() - 2];
    // Popping reuses the detail screen already on the stack instead of piling another one on top
    // of the reader.
    if (below->className() == "DetailViewController") {
        nav->popToViewControllerAnimated(below, true);
        PVService::sharedPVService()->setPV("param_tch_ios1_22");
        return;
    }
    screen::CoverPage entry;
    if (isLocal_) {
        if (!_chapterItemLocal) return;
        const std::string bagid = _chapterItemLocal->bagid();
        data store;
        auto row = store.getDataFromBookBagOfBookidBagid(bookIdLocal_, bagid);
        entry.isLocal = true;
        entry.bookId = bookIdLocal_;
        // The bag's row may be missing from the store, or its name unset; the chapter is then left
        // empty and the cover page still opens.
        entry.chapter = row ? row->bagname().value_or("") : "";
        entry.bagItem = ReadLocalService::getBagOfBookidAndBagidAndCharpt(bookIdLocal_, bagid, entry.chapter);
        entry.bagname = bagid;
        PVService::sharedPVService()->setPV("param_tch_ios1_04");
    } else {
        if (!currentService_ || currentService_->BookId().empty()) return;
        entry.bookId = currentService_->BookId();
        entry.bookName = currentService_->BookName();
        entry.fromeWhere = "2";
    }
    ScreenRegistry::push(nav.get(), entry);
    PVService::sharedPVService()->setPV("param_tch_ios1_22");
}

// Opens the table of contents at the current chapter. The touch is counted before the checks, so
// it is recorded even when no contents open, whereas jumpToIndex counts only once it has gone
// somewhere.
void TurnPageViewController::jumpToDir() {
    PVService::sharedPVService()->setPV("param_tch_ios1_23");
    if (!chapterTextShown()) return;
    ui::Application::shared().setStatusBarHidden(false);
    auto nav = navigationController();
    if (!nav) return;
    nav->setNavigationBarHiddenAnimated(true, false);
    auto contents = ui::make<TurnDirectoryViewController>();
    // chapterTextShown has already confirmed that the chapter object for this mode exists, which
    // is why neither branch tests it again.
    if (isLocal_)
        contents->setLocalBookidAndBagidAndChapUrl(bookIdLocal_, _chapterItemLocal->bagid(),
                                                   _chapterItemLocal->chapterfile());
    else {
        // A volume or sequence number no reply carried is none (the contents open on their first page),
        // not an empty one (a page 0 the server refuses).
        const auto carried = [&](ChapterField f, const std::string& value) {
            return currentService_->has(f) ? std::optional<std::string>(value) : std::nullopt;
        };
        contents->setOnlineBookidAndVidAndZidAndChapId(
            currentService_->BookId(), carried(ChapterField::ChapterVid, currentService_->ChapterVid()),
            carried(ChapterField::ChapterZid, currentService_->ChapterZid()), currentService_->ChapterId());
    }
    nav->pushViewControllerAnimated(contents, true);
}

// Moves the font one level down for tag 1 or up for tag 2, within levels 1 to 4, and stays at the
// same place in the text. At either end of the range, or for another tag, nothing is changed.
void TurnPageViewController::fontChange(int viewTag) {
    auto& defaults = fnd::Defaults::standard();
    int level = fnd::intValue32(defaults.stringForKey("FontLevel").value_or(""));
    if ((viewTag == 1 && level <= 1) || (viewTag == 2 && level >= 4) || (viewTag != 1 && viewTag != 2))
        return;
    // Remembers the first character on screen before the lines are cut again. Later font changes
    // reuse it, so several in a row do not drift away from the starting place; turning a page or
    // using the slider resets it to 0. The start index is copied because the pointer leads into
    // the old line array.
    if (_fontBaseIndex == 0)
        if (const TurnLabelLineInfo* first = getFirstLineInScreen()) _fontBaseIndex = first->startIndex();
    level += viewTag == 1 ? -1 : 1;
    // Catches stored levels outside the range. A stored 9 lowered to 8 stops here, while a stored
    // 5 lowered to 4 is accepted. The table lookups below rely on it: level 3 reads entry 2.
    if (level < 1 || level > 4) return;
    // The three values belong together and must be stored before the page lookup below, since
    // getPageLineCount reads the level and line height from the defaults.
    defaults.setString("FontLevel", std::to_string(level));
    defaults.setString("FontSize", _fontSizes[size_t(level - 1)]);
    defaults.setString("LineHeight", _lineHeights[size_t(level - 1)]);
    if (isLocal_ && _chapterItemLocal)
        cutLines(_chapterItemLocal->chapterContent());
    else if (!isLocal_ && currentService_)
        cutLines(currentService_->ChapterContent());
    // The same character usually falls on another page at the new size, so the page is looked up
    // from its index rather than kept.
    refreshPageAtIndex(getPageindexFromStartindex(_fontBaseIndex));
    refreshMenu();
    PVService::sharedPVService()->setPV("param_tch_ios1_26");
}

// Moves the light by 0.02 per touch, which makes 30 steps across the range of 0 to 0.6. Calling
// lightProgressChange directly stores and applies the new value in the same way as a drag.
void TurnPageViewController::lightValueChange(int viewTag) {
    if (!_sliderLight) return;
    if (viewTag == 1)
        _sliderLight->setValue(_sliderLight->value() - 0.02);
    else if (viewTag == 2)
        _sliderLight->setValue(_sliderLight->value() + 0.02);
    lightProgressChange(_sliderLight->value());
}

// Stores and applies a light value, whether it comes from a drag or from the buttons.
void TurnPageViewController::lightProgressChange(double value) {
    if (_sliderLight && _sliderLight->value() != value) _sliderLight->setValue(value);
    // Reads the value back from the slider, so that what is stored and shown is what the slider
    // settled on.
    const double b = _sliderLight ? _sliderLight->value() : value;
    char text[64];
    std::snprintf(text, sizeof text, "%f", b * 1000);
    fnd::Defaults::standard().setString("LightValue", text);
    // The light is simulated by a black view whose alpha falls as the slider rises: 0 gives 0.6,
    // 0.2 gives 0.4 and 0.6 gives 0.
    if (_blackView) _blackView->setAlpha(0.6 - b);
}

// Only counts the use. The value needs no saving here, because each change during the drag has
// already stored it.
void TurnPageViewController::lightProgressEnd() {
    PVService::sharedPVService()->setPV("param_tch_ios1_25");
}

// Position 1 means on. Disabling the idle timer keeps the screen from going dark while reading,
// and the stored value lets buildMenus restore the switch.
void TurnPageViewController::lightChange(int position) {
    fnd::Defaults::standard().setString("isallday", position == 1 ? "1" : "0");
    ui::Application::shared().setIdleTimerDisabled(position == 1);
    PVService::sharedPVService()->setPV("param_tch_ios1_30");
}

// Position 1 is day and any other is night. The theme is stored first because getViewByIndex reads
// it from the defaults when the page is rebuilt below.
void TurnPageViewController::themeChange(int position) {
    const bool night = position != 1;
    fnd::Defaults::standard().setString("theme", night ? "night" : "day");
    applyThemeImages(night);
    applyThemeColours(night, true);
    if (_lightSwitch) _lightSwitch->setThemeFromFunc(night ? 2 : 1, "TurnPageViewController");
    if (night)
        setNightBackground();
    else
        setDayBackground();
    if (isLocal_ && _chapterItemLocal)
        cutLines(_chapterItemLocal->chapterContent());
    else if (!isLocal_ && currentService_)
        cutLines(currentService_->ChapterContent());
    // A page view takes its colours when it is built, so the current page has to be replaced to
    // show the new theme. The index stays the same, since a theme does not alter the line height.
    refreshPageAtIndex(_currentIndex);
    refreshMenu();
}

void TurnPageViewController::setDayBackground() {
    // An existing background view is already the day one, because setNightBackground removes it.
    // Returning here avoids stacking a second copy.
    if (_bgView) return;
    _bgView = ui::make<ui::ImageView>(gfx::Rect(0, 0, 320, screenHeight()));
    _bgView->setImage(gfx::Image::named("readBg.png"));
    view()->addSubview(_bgView);
    // A newly added subview lies in front, where it would cover the page and the menus.
    view()->sendSubviewToBack(_bgView);
}

// Night needs no picture, so the day view is dropped and the plain black of the main view shows.
// Resetting the pointer is what lets setDayBackground build it again.
void TurnPageViewController::setNightBackground() {
    if (_bgView) {
        _bgView->removeFromSuperview();
        _bgView.reset();
    }
    view()->setBackgroundColor(gfx::Color::blackColor());
}
