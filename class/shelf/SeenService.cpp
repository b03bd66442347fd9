/*
 * Posts the user id, book id and session; InitOptionURL must come before sendPost, and a user
 * without a stored id is reported as the guest.
 */
#include "shelf/SeenService.h"

#include "shelf/ShelfRequestParams.h"
#include "util/Utils.h"

SeenService::SeenService() {
    setHandle(kHandle);
}

void SeenService::getData(const std::string& bookId) {
    InitOptionURL("http://" + Utils::getDefaultPathOfIndex(1) + "/reader/tag/bc_book_iwatch.php",
                  QueryParams()
                      .add("user_id", ShelfRequestParams::userId())
                      .add("bid", bookId)
                      .add("session", ShelfRequestParams::session()));
    sendPost();
}
