// The print settings dialog and the print commands of the report manager.
#pragma once

struct print_values;

// The pop-up form of the print settings over the print selection (form, printer) and the
// values; the page fields are open only while one report is selected, the page length unless
// closed. 0 when accepted, -1 when cancelled.
int print_settings_dialog(bool length_closed, print_values& values);
// "Print" (other false) and "Other" (other true, the printer from the printer list) on the
// current or tagged reports: the number printed.
int print_reports(bool other);
// "Unprinted": the dialog, then every listed report still to print on its printer.
int print_unprinted_option();
