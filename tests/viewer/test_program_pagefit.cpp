// Fitting the print font to a fake printer's page: fit to paper and shrink large report.
#include "program_fixture.h"
#include "viewer/program/page_fit.h"

using pagefit = viewer_run;

TEST_F(pagefit, fit_and_shrink_for_the_fake_printer) {
    printer_metrics m;
    ASSERT_EQ(get_printer_metrics("fakejet", m), -1);  // names are the installed printers'
    ASSERT_EQ(get_printer_metrics("FakeJet", m), 0);
    // The first number is the paper's orientation, 1 for portrait and 2 for landscape. The second
    // is the unit of the four margins, 1 for inches and 0 for millimetres.
    const page_margins inches{1, 1, "0.5", "0.5", "0.5", "0.5"};
    const page_margins landscape{2, 1, "0.5", "0.5", "0.5", "0.5"};
    struct {
        const char* what;
        const page_margins* pm;
        int cols, lines;
        const char* want_size;  // null: fit to paper
        const char* want_height;
        const char* size;
        const char* height;
    } cases[] = {
        {"fits", &inches, 80, 60, nullptr, nullptr, "10.85", "1.1"},
        {"long report: height 1.0, size from the height", &inches, 80, 100, nullptr, nullptr, "7.2", "1.0"},
        {"short report capped", &inches, 80, 20, nullptr, nullptr, "10.85", "2.0"},
        {"landscape takes the paper's height across", &landscape, 80, 60, nullptr, nullptr, "8.2", "1.0"},
        {"shrink: fits already, keeps the size", &inches, 80, 60, "9", "1.5", "9.0", "1.3"},
        {"shrink: at most the wanted height", &inches, 80, 60, "9", "1.2", "9.0", "1.2"},
        {"shrink: too wide, the fitted size", &inches, 80, 60, "12", "1.5", "10.85", "1.1"},
        {"shrink: long report takes the fitted size", &inches, 80, 100, "9", "1.8", "7.2", "1.0"},
        {"shrink: a wanted height under 1.0 stays", &inches, 80, 100, "9", "0.9", "7.2", "0.9"},
        {"shrink: no wanted font, portrait", &inches, 80, 60, "", "1.5", "6.7", "1.8"},
        {"shrink: no wanted font, landscape", &landscape, 80, 60, "9", "", "6.7", "1.2"},
    };
    // Only a null want_size selects the plain fit. An empty string still goes to
    // choose_print_font, which is how the two rows without a wanted font are reached.
    for (auto& c : cases) {
        font_fit f = c.want_size ? choose_print_font(m, *c.pm, c.cols, c.lines, c.want_size, c.want_height)
                                 : fit_font_to_page(m, *c.pm, c.cols, c.lines);
        EXPECT_EQ(f.size, c.size) << c.what;
        EXPECT_EQ(f.line_height, c.height) << c.what;
    }
}

TEST_F(pagefit, millimetres_match_their_rounded_inches) {
    printer_metrics m;
    ASSERT_EQ(get_printer_metrics("FakeJet", m), 0);
    // An inch is 25.4 mm, so 12.7 mm is exactly 0.5 inch and both calls describe the same margins.
    font_fit mm = fit_font_to_page(m, {1, 0, "12.7", "12.7", "12.7", "12.7"}, 80, 60);
    font_fit in = fit_font_to_page(m, {1, 1, "0.5", "0.5", "0.5", "0.5"}, 80, 60);
    EXPECT_EQ(mm.size, in.size);
    EXPECT_EQ(mm.line_height, in.line_height);
    // Margins inside the unprintable edge count as that edge: 0.1 inch is 60 dots, below 100.
    font_fit edge = fit_font_to_page(m, {1, 1, "0.1", "0.1", "0.1", "0.1"}, 80, 60);
    font_fit zero = fit_font_to_page(m, {1, 1, "0", "0", "0", "0"}, 80, 60);
    EXPECT_EQ(edge.size, zero.size);
}

TEST_F(pagefit, symbolic_print_quality_cannot_be_measured) {
    printer_metrics m;
    EXPECT_EQ(get_printer_metrics("DraftJet", m), -1);
    EXPECT_EQ(get_printer_metrics("", m), -1);
    // Without the hook even a printer measured in the other tests gives -1. This step comes last
    // because no printer can be measured after it.
    viewer_hooks_installed.read_printer_metrics = nullptr;
    EXPECT_EQ(get_printer_metrics("FakeJet", m), -1);
}
