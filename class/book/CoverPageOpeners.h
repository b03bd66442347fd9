#pragma once
// Installs the cover page as the page that the shelf's followed books, the collections screen and the
// reading screen's cover button open.
void installCoverPageOpeners();
