// The engine's own message texts.
#pragma once

// Registers them with the message catalogue (at start-up).
void engine_messages_register();
