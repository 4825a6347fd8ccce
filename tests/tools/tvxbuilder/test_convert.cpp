// Conversion procedures: the flat file's object by kind, the assignments by field type, the
// loops over occurrences, the error modes; each written procedure compiles.
#include "tests/tools/tvxbuilder/builder_fixture.h"
#include "tools/tvxbuilder/convert.h"

namespace {

// Holds a number, a text, a date, a time and a repeating number, so one procedure shows the
// assignment for each of these types. Only members carries GO_INSERT; history has no flag, and the
// text file case expects a get and an update of it.
generation members() {
    generation g;
    g.objects = {{"members", "", 'I', GO_INSERT}, {"history", "", 'I', 0}};
    g.fields = {field("mem_no", 4, 'N'), field("mem_name", 10), field("joined", 8, 'D'), field("seen", 8, 'T'),
                field("marks", 3, 'N', 1)};
    g.fields[0].flags |= GF_KEY;
    // Three occurrences give the expected loop from 1 to 3 and, in the sequential record, the
    // clause occurs 3.
    g.fields[4].occurs = 3;
    return g;
}

// The objects' declarations the procedure needs.
std::string objects_source() {
    // Names and pictures repeat those of members() by hand, so a field changed there must be
    // changed here too, or the generated procedure may no longer compile.
    return "object members type indexed file \"members\"\n  record mem_no pic 9(4) mem_name pic x(10) joined type date "
           "seen type time marks pic 9(3) occurs 3 end-record\n  key is mem_no unique\n"
           "object history type indexed file \"history\"\n  record hist_no pic 9(4) end-record\n  key is hist_no unique\n";
}

}  // namespace

TEST(builder_convert, procedures_by_flat_file_kind) {
    struct {
        char kind;
        char errors;
        const char* golden;
        std::vector<const char*> pieces;
    } cases[] = {
        {'E', 'd', "convert_external.spl",
         {"\ttype is external\n\tfile is \"z\"\n", "\tz-mem_name \t\tlike mem_name\n", "\t\t\tset mem_name = z-mem_name\n",
          "\t\t\tfor i = 1 to 3\n\t\t\t\tset marks[i] = z-marks[i]\n\t\t\tendfor\n"}},
        {'P', 's', "convert_prn.spl",
         {"\tz-mem_name\t\t\tpic x(12)\n", "\t\t\tset mem_name = substring(z-mem_name,2,strlen(z-mem_name) - 1)\n ",
          "\t\treport \"convert-members\"\n", "\t\t\t\tprint mem_no\n", "\n\t\treport finished\n\tendconfirm"}},
        {'T', 'd', "convert_text.spl",
         {"\tz-joined\t\t\tpic x(6)\n", "julian(num(substring(z-joined,1,2)),\n",
          "\n\t\t\t(num(substring(z-seen,1,2)) * 3600) + ", "\t\t\tget history\n\t\t\tupdate history\n"}},
        {'S', 'd', "convert_sequential.spl",
         {"\ttype is sequential\n", "\tz-marks\t\t\tpic x(3)   occurs 3\n", "set marks[i] = num(z-marks[i])\n\t\t\tendfor\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        generation g = members();
        convert_settings s;
        s.flat_kind = c.kind;
        s.error_mode = c.errors;
        ASSERT_TRUE(convert_procedure_text(g, s));
        // The pieces point to the wrong clause before the whole text is compared. The 'P' case,
        // for instance, wants x(12) for the 10 characters of mem_name and takes the value from
        // position 2.
        for (const char* p : c.pieces) EXPECT_NE(g.out.find(p), std::string::npos) << p << "\n" << g.out;
        expect_folder_golden(c.golden, g.out);
        EXPECT_EQ(compile_errors(objects_source() + g.out), "");
    }
}

TEST(builder_convert, a_flat_file_name_with_a_quote_is_written_in_the_other_quotes) {
    generation g = members();
    convert_settings s;
    // The apostrophe rules out single quotes around the name, so the file clause must use double
    // quotes.
    s.flat_name = "it's.dat";
    ASSERT_TRUE(convert_procedure_text(g, s));
    EXPECT_NE(g.out.find("\tfile is \"it's.dat\"\n"), std::string::npos) << g.out;
}
