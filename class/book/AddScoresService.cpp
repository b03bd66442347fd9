#include "book/AddScoresService.h"

#include "codec/Escape.h"
#include "shelf/ShelfRequestParams.h"
#include "util/Utils.h"

AddScoresService::AddScoresService() {
    setHandle(kHandle);
}

void AddScoresService::getDataTheScores(const std::string& bookId, const std::string& score) {
    using codec::escapeQueryValue;
    InitOptionURL("http://" + Utils::getDefaultPathOfIndex(1) + "/reader/tag/bc_book_iwatch.php?user_id=" +
                  escapeQueryValue(ShelfRequestParams::userId()) + "&bid=" + escapeQueryValue(bookId) +
                  "&scores=" + escapeQueryValue(score) + "&session=" + ShelfRequestParams::session());
    sendPost();
}
