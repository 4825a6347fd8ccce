/*
 * Turns cell positions into pixel rectangles and finds which entry fields and texts touch
 * sideways. A rectangle starts as cells times font metrics, is shifted for a review area, adjusted
 * by the branch for the object's kind and aligned last. The two parts share the join bits in L:
 * update_joins sets them and calc_rect reads them, so the joins must be current before a rectangle
 * is computed.
 */
#include "screen/gui/calc_rect.h"

#include "screen/screen.h"

#include <algorithm>
#include <cmath>

// Truncation goes toward zero, so 17.5 gives 18 but -17.5 gives -17.
int16_t px_round(double v) {
    double whole = std::trunc(v);
    if (v - whole >= 0.49999998) whole += 1;
    return int16_t(whole);
}

rect_px calc_rect(const rect_metrics& m, rect_object& o) {
    const uint32_t F = o.F;
    int cw = m.Wn, ch = m.H, th = m.Tn;
    if (F & SO_FIXED_FONT) cw = m.Wf, th = m.Tf;
    // Scaling is integer division: 150 percent of a 7 pixel cell gives 10.
    if (o.P != 0 && o.P != 100 && o.hB < 2) {
        cw = o.P * cw / 100;
        ch = o.P * m.H / 100;
        th = o.P * th / 100;
    }
    rect_px r;
    // The position uses the normal cell even with a fixed or scaled font; only the size follows
    // the font.
    r.x = px_round(double(m.Wn) * o.c);
    r.y = px_round(double(m.H) * o.r);
    r.width = px_round(double(cw) * o.w);
    r.height = px_round(double(ch) * o.h);
    bool review = (F & SO_DATA) && o.in_review;
    bool E = false;
    if (review) {
        r.x -= o.review_x + 4;
        r.y -= o.review_y + 3;
        E = o.on_column_line;
        if (o.review_overhang > 0 && o.review_overhang < o.wB) r.width -= o.review_overhang * m.Wn;
    }
    uint16_t& L = o.L;
    int mw = 0;
    if (!(L & LF_JOIN_RIGHT) && !E && o.wB < 5 && (F & SO_MIN_WIDTH)) {
        // One spare cell: 3 columns of 7 pixels give a minimum of 28. A value of 0 tells the later
        // branches that this rule did not apply.
        mw = (o.wB + 1) * m.Wn;
        L |= LF_MIN_WIDTH;
        if (review) mw -= 1;
    }
    uint32_t G = F;
    // Only the copy G changes, so a plain entry or radio takes the sunken branch below while the
    // object's own flags stay as they were.
    if ((o.K == SK_ENTRY || o.K == SK_RADIO) && !(G & (SO_DATA | SO_APART | SO_FRAMES))) G |= SO_SUNKEN;
    bool text_like = o.K == SK_ENTRY || o.K == SK_TEXT || o.K == SK_RADIO;
    if (text_like && (G & SO_DATA)) {
        r.y += 2;
        r.height -= 1;
        if (E) {
            if (m.M != m.Wn) r.width -= 1;
        } else if (o.wB == 1 && (o.K == SK_ENTRY || !(L & LF_JOIN_RIGHT))) {
            r.width = 2 * cw - 1;
        } else if (mw > 0) {
            r.width = mw;
        }
    } else if (text_like && ((G & SO_RAISED) || ((G & SO_SUNKEN) && o.K != SK_TEXT))) {
        if ((G & SO_RAISED) && r.y > 0) r.y -= 1, r.height += 1;
        if (o.hB < 2) r.width += 4;
        if (!(L & LF_JOIN_RIGHT) && o.K == SK_ENTRY) r.width += 2;
        mw = std::max(mw, 16);
        r.width = std::max(r.width, mw);
        if (o.hB > 1) {
            // Trims the height to whole text lines: 60 pixels with Tn 16 hold (60 - 4) / 17 = 3
            // lines, giving 55.
            int n = std::max(1, (r.height - 4) / (m.Tn + 1));
            r.height = n * (m.Tn + 1) + 4;
            if ((F & SO_FIXED_FONT) && o.K == SK_ENTRY) {
                if (o.wB < o.win_cols) r.width += cw;
                r.width += m.vscroll;
            }
        }
    } else if (text_like && !(G & SO_FRAMES)) {
        // Moves the left edge only; the right edge stays where it was.
        if (L & LF_JOIN_LEFT) r.width -= 1, r.x += 1;
        if (!(L & LF_JOIN_RIGHT)) {
            if (mw == 0) mw = 2 * cw - 1;
            else if (L & LF_JOIN_LEFT) mw -= 1;
            mw = std::max(mw, 16);
            r.width = std::max(r.width, mw);
        }
        if (th > m.Tn) {
            r.height = o.hB * th;
        } else {
            r.y += 2;
            r.height = o.hB * m.Tn;
        }
    } else if (text_like) {
        if (!(G & (SO_SUNKEN | SO_RAISED))) r.height -= 2, r.y += 1;
        if (!(o.K == SK_TEXT && (G & (SO_SUNKEN | SO_RAISED)) && (L & LF_JOIN_RIGHT))) r.width += 1;
        if (mw == 0) mw = std::min(3 * cw / 2, m.M + 4);
        mw = std::max(mw, 16);
        if (!(L & LF_JOIN_RIGHT)) {
            r.width += 3;
            r.width = std::max(r.width, mw);
        } else if (!(L & LF_JOIN_LEFT) && r.x >= 3) {
            r.x -= 3;
            r.width += 3;
            r.width = std::max(r.width, mw);
        }
    } else if (o.K == SK_BUTTON) {
        if (o.pic_w <= 0 || o.pic_h <= 0) {
            r.width += 6;
        } else if (o.wB <= 1 && o.hB <= 1) {
            r.width = o.pic_w + (o.pressed_pic ? 0 : 4);
            r.height = o.pic_h + (o.pressed_pic ? 0 : 4);
        } else if (!(F & SO_PICTURE_STRETCH)) {
            // Compares proportions in hundredths: a 200 by 100 picture in 90 by 40 gives 200
            // against 225, so the width shrinks to 80.
            int a = o.pic_w * 100 / o.pic_h, b = r.width * 100 / std::max(1, r.height);
            if (a > b) r.height = r.width * 100 / a;
            if (a < b) r.width = r.height * a / 100;
        }
    } else if (o.K == SK_BOX) {
        if (!(F & SO_BOX_ON_EDGES)) r.x += m.Wn / 2, r.y += m.H / 2;
        // Without its half cell at each end, a box of 10 columns of 7 pixels is 65 wide; one
        // column or less leaves a 2 pixel line.
        r.width = o.w > 1 ? r.width - m.Wn + 2 : 2;
        r.height = o.h > 1 ? r.height - m.H + 2 : 2;
    } else if (o.K == SK_REVIEW) {
        if (r.y > 0) r.y -= 1;
        r.x += 1;
        r.height += 1;
        r.width += m.vscroll;
    } else if (o.K == SK_PICTURE && o.pic_w > 0 && o.pic_h > 0) {
        int a = (F & (SO_SUNKEN | SO_RAISED)) ? 4 : (F & SO_BORDER) ? 2 : 0;
        if ((o.h <= 1 && o.w <= 1) || (o.pic_h <= r.height && o.pic_w <= r.width)) {
            if (o.h <= 1) r.height = o.pic_h + a;
            if (o.w <= 1) r.width = o.pic_w + a;
            if (o.win_h > 0 && r.y + r.height > o.win_h) r.height = o.win_h - r.y;
            if (o.win_w > 0 && r.x + r.width > o.win_w) r.width = o.win_w - r.x;
        }
    } else if (o.K == SK_GRID_COLUMN) {
        if (o.wB > 0 && o.wB < 5) r.width += cw / o.wB;
    }
    // Must follow the kind's branch because it needs the final width: right-aligned at column 10
    // with Wn 7 and width 35, x goes from 70 to 42, and the right edge stays at that cell's end,
    // 77.
    if (F & SO_ALIGN) {
        if (F & SO_RIGHT) r.x -= r.width - m.Wn;
        else if (F & SO_CENTRE) r.x -= r.width / 2;
    }
    return r;
}

static double left_col(const join_item& q) {
    if (q.flags & SO_ALIGN) {
        if (q.flags & SO_RIGHT) return q.col - (q.width - 1);
        if (q.flags & SO_CENTRE) return q.col - q.width / 2;
    }
    return q.col;
}

// The index must be inside the list.
bool update_joins(std::vector<join_item>& items, size_t index) {
    join_item& o = items[index];
    o.L &= uint16_t(~(LF_JOIN_LEFT | LF_JOIN_RIGHT | LF_RELAYOUT));
    bool marked = false;
    double left = left_col(o);
    for (size_t i = 0; i < items.size(); ++i) {
        if (i == index) continue;
        join_item& q = items[i];
        if ((q.kind != SK_ENTRY && q.kind != SK_TEXT) || (q.flags & SO_APART)) continue;
        if (!(std::fabs(q.row - o.row) < q.height)) continue;
        double ql = left_col(q);
        // Edges are compared exactly, in cells, so a gap or an overlap makes no join.
        if (ql + q.width == left) {
            // A neighbour that already has the bit is not marked again, so it asks for no new
            // layout.
            if (!(q.L & LF_JOIN_RIGHT)) {
                q.L |= LF_JOIN_RIGHT | LF_RELAYOUT;
                marked = true;
            }
            o.L |= LF_JOIN_LEFT;
        } else if (ql == left + o.width) {
            if (!(q.L & LF_JOIN_LEFT)) {
                q.L |= LF_JOIN_LEFT | LF_RELAYOUT;
                marked = true;
            }
            o.L |= LF_JOIN_RIGHT;
        }
    }
    return marked;
}
