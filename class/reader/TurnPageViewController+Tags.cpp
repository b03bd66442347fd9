/*
 * Sets and removes bookmarks on the page being read and keeps the bookmark button in step. A
 * bookmark is stored by the character index of the page's first line, so it stays with the text
 * when the font changes. touchTag updates the store first, then the mark on the page, then the
 * button, which takes its state from _pageCT.
 */
#include "gfx/Unicode.h"
#include "reader/TurnPageViewController.h"
#include "service/BreadcrumbScope.h"
#include "store/data.h"

void TurnPageViewController::refreshTagButton() {
    if (!_touchTag) return;
    const bool tagged = _pageCT && _pageCT->isTag();
    _touchTag->setImageForState(gfx::Image::named(tagged ? "booktag.png" : "booktag_1.png"),
                                ui::ControlState::Normal);
}

// Gives the first and last character of the current page, or false if there is no such page. When
// the page is not filled with lines, to is -1.
bool TurnPageViewController::shownPageRange(int& from, int& to) const {
    const int perPage = getPageLineCount();
    if (perPage <= 0 || !lineArray_) return false;
    const long long first = (long long)perPage * _currentIndex;
    if (_currentIndex < 0 || first >= (long long)lineArray_->size()) return false;
    from = (*lineArray_)[size_t(first)].startIndex();
    const long long last = first + perPage - 1;
    if (last < (long long)lineArray_->size()) {
        const auto& line = (*lineArray_)[size_t(last)];
        to = line.startIndex() + line.lineLength() - 1;
    } else {
        to = -1;
    }
    return true;
}

void TurnPageViewController::touchTag() {
    BreadcrumbScope crumb("TurnPageVC_touchTag");
    if (!chapterTextShown() || !_pageCT) return;
    int from = 0;
    int to = 0;
    if (!shownPageRange(from, to)) return;
    data store;
    // Removing covers the whole page range, because after a font change the marked character may
    // sit anywhere on the page. The types 2 for local and 1 for online match those
    // chapterTaggedFromTo searches by.
    if (_pageCT->isTag()) {
        if (isLocal_)
            store.deleteBookTag_BookidAndChapteridAndTypeFromTo(bookIdLocal_, _chapterItemLocal->chapterid(),
                                                                2, from, to);
        else
            store.deleteBookTag_BookidAndChapteridAndTypeFromTo(currentService_->BookId(),
                                                                currentService_->ChapterId(), 1, from, to);
        _pageCT->removeTag(kTagMarkViewTag);
        refreshTagButton();
        return;
    }
    const TurnLabelLineInfo* first = getFirstLineInScreen();
    if (!first) return;
    const std::u16string text = shownChapterText();
    // Line positions count UTF-16 units of the converted text, so the excerpt is cut before
    // turning it into UTF-8. The start is limited to the text size because substr throws beyond
    // it.
    const size_t start = std::min(size_t(std::max(first->startIndex(), 0)), text.size());
    const std::string excerpt =
        gfx::unicode::utf8(text.substr(start, size_t(std::max(first->lineLength(), 0))));
    if (isLocal_) {
        const auto& c = *_chapterItemLocal;
        store
            .saveLocalBookTag_BookidAndBooknameAndChapteridAndChapternameAndBagidAndChapterfileAndDescriptionAndWordindex(
                bookIdLocal_, c.bookName(), c.chapterid(), c.chapterName(), c.bagid(), c.chapterfile(),
                excerpt, first->startIndex());
    } else {
        const auto& s = *currentService_;
        store.saveOnlineBookTag_BookidAndBooknameAndChapteridAndChapternameAndDescriptionAndWordindex(
            s.BookId(), s.BookName(), s.ChapterId(), s.ChapterName(), excerpt, first->startIndex());
    }
    auto mark = ui::make<ui::ImageView>(gfx::Rect(276, 0, 44, 44));
    mark->setImage(gfx::Image::named("booktag.png"));
    mark->setTag(kTagMarkViewTag);
    _pageCT->addTag(mark);
    refreshTagButton();
}
