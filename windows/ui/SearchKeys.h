#pragma once
// The search box of a list: Up and Down move the list's current row while the typing stays in the box.
#include <functional>

class QLineEdit;
namespace db { class Dataset; }

namespace ui {

// Up/Down move the dataset the getter answers to the previous/next row and go no further.
// With lockCaret, Left, Right, Home, End, Delete, Insert, Page Up and Page Down do nothing in the box
// either; typed characters, Backspace, Enter and Esc always work as usual.
void InstallSearchKeys(QLineEdit* box, std::function<db::Dataset*()> dataset, bool lockCaret);

}  // namespace ui
