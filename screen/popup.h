// Pop-up boxes used by the messages.
#pragma once

// The message box behind msg_show: the text under the title, with an OK button.
int msg_box(const char* title, const char* text);

// Asks a yes/no question in a box with the title: 1 when the user confirms, else 0.
int confirm_box(const char* title, const char* text);
