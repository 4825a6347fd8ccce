// The start of a Python check of an HTML page, for the tests of the pages the programs write:
// the page named by the first argument read by Python's own HTML parser into p.tags (the start
// tags met) and p.text (the text, character references converted). The test appends its prints.
#pragma once

inline constexpr const char* html_parse_py =
    "import sys\n"
    "from html.parser import HTMLParser\n"
    "class P(HTMLParser):\n"
    "    def __init__(self):\n"
    "        super().__init__(convert_charrefs=True)\n"
    "        self.tags = set(); self.text = ''\n"
    "    def handle_starttag(self, tag, attrs): self.tags.add(tag)\n"
    "    def handle_data(self, data): self.text += data\n"
    "p = P(); p.feed(open(sys.argv[1]).read()); p.close()\n";
