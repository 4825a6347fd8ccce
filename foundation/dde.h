// The DDE client: conversations numbered 1 to 100, each owned by the program level that opened
// it. No DDE server answers on this platform, so every conversation start fails as for a server
// that does not answer; the other operations then find no open conversation.
#pragma once

// The program level that the next conversations belong to (the engine sets it; 0 by default).
void dde_set_level(const void* level);

// A conversation with the service on the topic (lengths 0: up to the NUL): 1-100, or 0.
int dde_initiate(const char* service, int service_length, const char* topic, int topic_length);
// 1 on success, else 0.
int dde_execute(int conversation, const char* command, int length);
int dde_poke(int conversation, const char* item, int item_length, const char* data, int data_length);
// 1 with the answer in the buffer, else 0 with the buffer unchanged.
int dde_request(int conversation, const char* item, int item_length, char* buffer, int size);
void dde_terminate(int conversation);
// Ends every conversation of the current program level.
void dde_terminate_level();
// The last DDE error, 0 before DDE was started.
int dde_last_error();
