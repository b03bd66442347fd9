/*
 * Walks the image list in the source tree and loads each named picture from the build's resources,
 * comparing its scale and size with what the list says.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "foundation/Paths.h"
#include "gfx/Image.h"

namespace {

// Every image the manifest names is generated under its name and loads at scale 2.
TEST(ResourceImagesTest, EveryManifestLineIsGeneratedAndLoads) {
    fnd::Paths::setResources(FOLIA_BINARY_DIR "/bin/resources");
    // Pictures already held by name could otherwise answer in place of the files under test.
    gfx::Image::clearNamedCache();
    std::ifstream manifest(FOLIA_SOURCE_DIR "/resources/images.txt");
    ASSERT_TRUE(manifest);
    std::string line;
    int count = 0;
    while (std::getline(manifest, line)) {
        std::istringstream words(line);
        std::string name, size;
        if (!(words >> name >> size) || name[0] == '#') continue;
        auto image = gfx::Image::named(name);
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->scale(), 2) << name;
        // A size of "40x30" splits at the x into w = 40 and h = 30.
        double w = std::stod(size.substr(0, size.find('x'))), h = std::stod(size.substr(size.find('x') + 1));
        EXPECT_EQ(image->size(), (gfx::Size{w, h})) << name;
        ++count;
    }
    // A list without entries would otherwise pass with nothing checked.
    EXPECT_GT(count, 0);
    gfx::Image::clearNamedCache();
}

}  // namespace
