#include "viewer/program/page_script.h"

#include "viewer/common/image_cache.h"

const char* const onload_script_start = "<script type=\"text/javascript\" data-event=\"onload\">";

const char* const page_width_script =
    "<script type=\"text/javascript\" data-event=\"onload\">\n"
    "window.addEventListener(\"load\", function () {\n"
    "    var body = document.body, header = document.getElementById(\"PageHeader\");\n"
    "    var scrollbarWidth = body.offsetWidth - body.clientWidth;\n"
    "    body.style.overflowY = \"hidden\";\n"
    "    scrollbarWidth = scrollbarWidth - (body.offsetWidth - body.clientWidth);\n"
    "    var zoomRatio = body.clientWidth / header.offsetWidth;\n"
    "    var scrollbarNew = scrollbarWidth * zoomRatio;\n"
    "    if (zoomRatio > 1) scrollbarNew = scrollbarNew + 1;\n"
    "    body.style.zoom = (body.clientWidth - scrollbarNew) / header.offsetWidth;\n"
    "    body.style.overflowY = \"auto\";\n"
    "});\n"
    "</script>\n";

const char* const held_heading_script =
    "<script type=\"text/javascript\" data-event=\"onload\">\n"
    "window.addEventListener(\"load\", function () {\n"
    "    var body = document.body, keepTop = document.getElementById(\"KeepTop\"),\n"
    "        keepBottom = document.getElementById(\"KeepBottom\");\n"
    "    body.style.overflowY = \"hidden\";\n"
    "    body.style.zoom = body.clientWidth / keepBottom.offsetWidth;\n"
    "    keepBottom.style.height = (body.clientHeight - keepTop.clientHeight) + \"px\";\n"
    "});\n"
    "</script>\n";

std::string show_hit_script() {
    std::string open = std::string(image_base_address) + "open.gif";
    std::string close = std::string(image_base_address) + "close.gif";
    return "window.addEventListener(\"load\", function () {\n"
           "var divs = document.getElementsByTagName(\"DIV\");\n"
           "for (var i = 0; i !== divs.length; i++) divs[i].style.display = \"block\";\n"
           "for (var j = 0; j !== document.images.length; j++)\n"
           "   if (document.images[j].getAttribute(\"src\") == \"" + open + "\")\n"
           "      document.images[j].src = \"" + close + "\";\n"
           "document.getElementById(\"Find1\").scrollIntoView();\n"
           "});\n";
}
