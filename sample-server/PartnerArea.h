#pragma once
// A small partner search site over the sample library, served on the same host: book pages of every
// source ("/i.php?ct=def&ac=show&bid=..&sourceid=.."), reading pages ("/i.php?ct=book&ac=in&bid=..
// &chapterid=..&sourceid=.."), search pages ("/?ct=sch&ac=in&keyword=.."), an advert frame
// ("/ad.php") and a redirect ("/go.php?to=/path", to pages of this site only). Its pages link to every
// kind of address the app's link rules tell apart: the system's own books and chapters (source
// "160"), reading pages of other sources, a second partner domain, a foreign host, a frame, a form
// and a redirect.
#include "Router.h"
#include "SampleContext.h"

namespace sample {

class PartnerArea {
public:
    // The foreign address on every page; it names a partner domain in its query only.
    static constexpr const char* kForeignLink = "http://www.example.com/?from=127.0.0.1";

    static void install(Router& router, SampleContext& context);

    // The site's addresses, relative to its host.
    static std::string bookPage(const Book& book);
    static std::string readingPage(const Book& book, int chapter);
    static std::string searchPage(const std::string& keyword);
};

}  // namespace sample
