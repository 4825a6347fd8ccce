// The paint session over one object, and the whole cycle of painting it: its text cut out of the
// work copy, the session, and the text written back.
#pragma once

namespace painter {

// 0 discard, 1 save, 2 save sorted by row, 3 save sorted by column (then ed.sort_key names the
// statement kind to sort).
int paint_session();
// The save question at the end of a changed session: 0, 1, 2 or 3 as paint_session, or -1 when
// it was cancelled (painting goes on).
int save_question();
// Paints object `index` of the work copy: -1 when its text could not be loaded, 0 when it is
// not painted, 1 otherwise (the work copy then holds what the developer saved).
int paint_object(int index);

}  // namespace painter
