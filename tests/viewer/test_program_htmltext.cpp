// HTML pages to text: each page of html_text/ is converted and compared with the text file of
// the same name, byte for byte.
#include "program_fixture.h"
#include "viewer/program/html_text.h"

#include <filesystem>

using htmltext = viewer_run;

TEST_F(htmltext, golden_pages) {
    const std::filesystem::path folder = std::filesystem::path(TVX_TEST_DATA) / "html_text";
    int pages = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        if (e.path().extension() != ".html") continue;
        ++pages;
        // The text goes to the fixture's folder under the page's own stem, so the golden .txt
        // beside the page is never the file being written. Declaring err inside the loop gives
        // each page an empty one.
        std::string out = dir.str() + "/" + e.path().stem().string() + ".txt", err;
        convert_page_to_text(e.path().string(), out, err);
        EXPECT_EQ(err, "") << e.path();
        std::filesystem::path golden = e.path();
        golden.replace_extension(".txt");
        EXPECT_EQ(read_file(out), read_file(golden.string())) << e.path();
    }
    // A folder with no .html file would compare nothing and still pass, so the count sets a lower
    // bound on the pages converted.
    EXPECT_GE(pages, 8);
}

TEST_F(htmltext, refusals) {
    std::string page = dir.write("p.html", "<body>x</body>"), err;
    convert_page_to_text("", dir.str() + "/a.txt", err);
    EXPECT_EQ(err, "Can't find html file name");
    convert_page_to_text(dir.str() + "/none.html", dir.str() + "/a.txt", err);
    EXPECT_EQ(err, "Can't open " + dir.str() + "/none.html to read.");
    convert_page_to_text(page, "", err);
    EXPECT_EQ(err, "Can't find txt file name.");
    std::string target = dir.str() + "/no/such/folder/a.txt";
    convert_page_to_text(page, target, err);
    EXPECT_EQ(err, "Can't open " + target + " to write.");
    // The first two refusals named a.txt as their target, so its absence shows that both calls
    // failed before creating an output file.
    EXPECT_FALSE(std::filesystem::exists(dir.str() + "/a.txt"));
}
