#pragma once
// The two modes of a reference-book list: the reference book (add, change, delete; Enter adds) and
// the picker (choose; Enter chooses; add and delete disabled).
class QPushButton;
namespace ui {
void SetReferenceMode(QPushButton* add, QPushButton* choose, QPushButton* del);
void SetPickMode(QPushButton* add, QPushButton* choose, QPushButton* del);
}  // namespace ui
