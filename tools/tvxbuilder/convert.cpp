// The conversion procedure writer.
#include "tools/tvxbuilder/convert.h"

#include "tools/tvxbuilder/messages.h"

namespace builder {

namespace {

// Writes the 4GL text of a conversion into g.out: first the flat file's object with its z- fields,
// then a procedure that reads the flat records, moves the z- fields into the dictionary fields and
// stores the live objects. The flat file's kind decides both how a z- field is declared and how it
// is turned back into a value, so the two field loops must test kind and type alike. The small
// predicates keep those loops in step on which fields and objects take part.
bool is_alpha(const gen_field& f) { return f.type == 'A' || f.type == 'S'; }

// Subscripts 0 and 1 pass and higher ones do not, because the occurs count already covers the
// other elements. A field with occurs 3 chosen as elements 1, 2 and 3 gives one z- field and one
// loop to 3.
bool converted(const gen_field& f) { return !(f.flags & GF_REMOVED) && f.subscript <= 1; }

bool live(const gen_object& o) { return !(o.flags & GO_DESELECTED); }

}  // namespace

bool convert_procedure_text(generation& g, const convert_settings& c) {
    std::string& out = g.out;
    if (g.objects.empty()) return false;
    // The first object lends its name to the z- object, the procedure and the report even when it
    // is deselected itself.
    const std::string o1 = g.objects[0].name;
    auto literal = [&g](const std::string& text, std::string& q) {
        if (quote_literal(text, q)) return true;
        g.warnings.push_back(std::string(msg(MSG_BOTH_QUOTES)) + " " + text);
        return false;
    };
    std::string file;
    // The file name is quoted before anything is appended, so a refused name leaves g.out as it
    // was. The later refusals return false with part of the text already in g.out.
    if (!literal(c.flat_name.empty() ? "z" : c.flat_name, file)) return false;
    out += "\nobject z-" + o1 + "\n";
    out += c.flat_kind == 'E' ? "\ttype is external\n\tfile is "
           : (c.flat_kind == 'T' || c.flat_kind == 'P') ? "\ttype is text\n\tfile is "
                                                        : "\ttype is sequential\n\tfile is ";
    out += file + "\n\trecord is\n\n";
    for (const gen_field& f : g.fields) {
        if (!converted(f)) continue;
        if (c.flat_kind == 'E' || (c.flat_kind == 'P' && !is_alpha(f))) {
            out += "\tz-" + f.name + " \t\tlike " + f.name + "\n";
        } else if (c.flat_kind == 'P') {
            // The two extra positions hold the quotes around the value: a field of width 10
            // becomes x(12).
            out += "\tz-" + f.name + "\t\t\tpic x(" + std::to_string(f.width + 2) + ")\n";
            if (f.occurs > 1) out += "  occurs " + std::to_string(f.occurs) + "\n";
        } else {
            // Dates and times take six digits whatever their dictionary width, which is what the
            // substring pairs 1-2, 3-4 and 5-6 in the procedure rely on.
            int w = (f.type == 'D' || f.type == 'T') ? 6 : f.width;
            out += "\tz-" + f.name + "\t\t\tpic x(" + std::to_string(w) + ")";
            if (f.occurs > 1) out += "   occurs " + std::to_string(f.occurs);
            out += "\n";
        }
    }
    out += "end\n\nfield i type decimal\nfield num-recs type decimal\n";
    std::string prompt;
    if (!literal(msg(16211), prompt)) return false;
    out += "\nprocedure convert-" + o1;
    out += "\n\tconfirm\n\t\tprompt is " + prompt + "\n\tconfirmed";
    out += "\n\t\topen z-" + o1;
    for (const gen_object& o : g.objects)
        if (live(o)) out += "\n\t\topen " + o.name;
    out += "\n";
    out += "\t\t\tset num-recs = 0\n";
    if (c.error_mode == 's') out += "\t\treport \"convert-" + o1 + "\"\n";
    out += "\t\textract z-" + o1 + "\n\t\t\tall\n\t\tdetail\n";
    out += "\t\t\tset num-recs += 1\n\t\t\tdisplay \"Now at :\" @2,1\n";
    int r = 2;
    for (const gen_field& f : g.fields)
        if (!(f.flags & GF_REMOVED) && (f.flags & GF_KEY)) out += "\t\t\tdisplay z-" + f.name + " " + at_text(r++, 10) + "\n";
    for (const gen_field& f : g.fields) {
        if (!converted(f)) continue;
        std::string sub = f.occurs > 1 ? "[i]" : "";
        std::string z = "z-" + f.name + sub;
        if (f.occurs > 1) out += "\t\t\tfor i = 1 to " + std::to_string(f.occurs) + "\n\t";
        out += "\t\t\tset " + f.name + sub;
        if (c.flat_kind == 'E' || (c.flat_kind == 'P' && !is_alpha(f))) {
            out += " = " + z + "\n";
        } else if (c.flat_kind == 'P') {
            // Takes position 2 to the last but one, which drops the quotes: from 12 characters it
            // keeps 2 to 11.
            out += " = substring(" + z + ",2,strlen(" + z + ") - 1)\n ";
        } else if (is_alpha(f)) {
            out += " = " + z + "\n";
        } else if (f.type == 'D') {
            out += " = \n\t\t\t\tjulian(";
            // k runs 1, 3, 5, so the julian arguments come in the order of the digits in the file.
            for (int k = 1; k <= 5; k += 2) {
                out += "num(substring(" + z + "," + std::to_string(k) + "," + std::to_string(k + 1) + "))";
                out += k < 5 ? ",\n\t\t\t\t" : ")\n";
            }
        } else if (f.type == 'T') {
            out += " = ";
            // Hours, minutes and seconds become seconds of the day: 123045 gives 43200 + 1800 + 45
            // = 45045.
            out += "\n\t\t\t(num(substring(" + z + ",1,2)) * 3600) + ";
            out += "\n\t\t\t(num(substring(" + z + ",3,4)) * 60) + ";
            out += "\n\t\t\t(num(substring(" + z + ",5,6)))\n";
        } else {
            out += " = num(" + z + ")\n";
        }
        if (f.occurs > 1) out += "\t\t\tendfor\n";
    }
    for (const gen_object& o : g.objects) {
        if (!live(o)) continue;
        out += (o.flags & GO_INSERT) ? "\t\t\tinsert " + o.name : "\t\t\tget " + o.name + "\n\t\t\tupdate " + o.name;
        out += "\n\t\t\t\ton error ";
        std::string text;
        if (!literal(std::string(msg(16063)) + o.name, text)) return false;
        if (c.error_mode == 'd') {
            out += "\n\t\t\t\tmessage " + text + "\n\t\t\t\tendon\n";
        } else {
            // These lines go to the report that the 's' mode opens before the extract and finishes
            // after the closes; the key fields printed below identify the record that failed.
            out += "\n\t\t\t\tprint " + text + "\n";
            for (const gen_field& f : g.fields)
                if (!(f.flags & GF_REMOVED) && (f.flags & GF_KEY)) out += "\t\t\t\tprint " + f.name + "\n";
            out += "\t\t\t\tendon\n";
        }
    }
    // Seven digits from column 1 end at column 7, so the text at column 9 follows after one blank.
    out += "\t\tend-extract\n\t\tdisplay num-recs @23,1 pic 9(7)\n";
    out += "\t\tdisplay \"records added to " + o1 + "\" @23,9\n\t\tpause\n";
    out += "\t\tclose z-" + o1;
    for (const gen_object& o : g.objects)
        if (live(o)) out += "\n\t\tclose " + o.name;
    if (c.error_mode == 's') out += "\n\t\treport finished";
    out += "\n\tendconfirm\nendprocedure//----------------------------------------------------------------\n\n";
    return true;
}

}  // namespace builder
