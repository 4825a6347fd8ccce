// The print settings dialog and the print commands of the report manager.
#pragma once

struct print_values;

// The pop-up form of the print settings over the print selection (form, printer) and the
// values; the page fields are open only while one report is selected, the page length unless
// closed. 0 when accepted, -1 when cancelled.
int print_settings_dialog(bool length_closed, print_values& values);
// "Print" (other false) and "Other" (other true, the printer from the printer list) on the
// current or tagged reports: the number printed. Outside the list screen the values on the
// screen are used when given.
int print_reports(bool other, const print_values* on_screen = nullptr);
// "Unprinted": the dialog, then every listed report still to print on its printer.
int print_unprinted_option();
// The printer list in its own order: the chosen name becomes the selection's printer. 0, or -1.
int printer_choose();
