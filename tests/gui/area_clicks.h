// Mouse clicks on a review area: what the key ring and the mouse position then hold.
#pragma once

#include <QPoint>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/state.h"
#include "tests/support/key_ring.h"

// In scroll mode a click at `at` on the widget is an area click at the screen's (row, col);
// without scroll keys it gives nothing; a double click gives an area double click.
inline void expect_area_clicks(QWidget* on, QPoint at, int32_t row, int32_t col) {
    input_mode = IM_BUTTONS | IM_CHARS | IM_MOUSE_POS;  // scroll mode
    QTest::mouseClick(on, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(drain_key_ring(), std::vector<int>{KEY_AREA_CLICK});
    EXPECT_EQ(mouse_row, row);
    EXPECT_EQ(mouse_col, col);
    EXPECT_EQ(mouse_obj_id, 0);
    input_mode = IM_BUTTONS;  // no scroll keys: a click gives nothing
    QTest::mouseClick(on, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(drain_key_ring().empty());
    QTest::mouseDClick(on, Qt::LeftButton, Qt::NoModifier, at);
    std::vector<int> keys = drain_key_ring();
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back(), KEY_AREA_DBLCLICK);
}
