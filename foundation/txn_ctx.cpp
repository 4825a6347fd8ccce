/*
 * Tracks the current transaction record and releases records, closing the descriptor before a
 * temporary file is unlinked.
 */
#include "foundation/txn_ctx.h"

#include "foundation/file_hooks.h"

#include "foundation/screen_services.h"

#include <cstdlib>
#include <unistd.h>

txn_ctx* txn_current = nullptr;

int file_hooks_active() { return txn_current && !txn_current->temporary; }

int txn_ctx_free(txn_ctx* ctx) {
    if (!ctx) return 0;
    int result = 0;
    if (ctx->depth) {
        fnd_msg_printf("%s: ERROR, Transaction in progress!", ".tvx_db");
        screen_calls.status_flush();
        result = -1;
    }
    if (ctx->fd >= 0) close(ctx->fd);
    if (ctx->temporary && ctx->name) unlink(ctx->name);
    std::free(ctx->name);
    // Clears the global before the record is freed, so that file_hooks_active never reads a freed
    // record.
    if (txn_current == ctx) txn_current = nullptr;
    std::free(ctx);
    return result;
}
