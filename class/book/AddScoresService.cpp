/*
 * Sends one score together with the book id and the current user's id and session as soon as it is
 * asked; the handle set at construction marks the request in delegate callbacks.
 */
#include "book/AddScoresService.h"

#include "shelf/ShelfRequestParams.h"
#include "util/Utils.h"

AddScoresService::AddScoresService() {
    setHandle(kHandle);
}

void AddScoresService::getDataTheScores(const std::string& bookId, const std::string& score) {
    InitOptionURL("http://" + Utils::getDefaultPathOfIndex(1) + "/reader/tag/bc_book_iwatch.php",
                  QueryParams()
                      .add("user_id", ShelfRequestParams::userId())
                      .add("bid", bookId)
                      .add("scores", score)
                      .add("session", ShelfRequestParams::session()));
    sendPost();
}
