#include "book/DetailViewController.h"

DetailViewController::DetailViewController() = default;
DetailViewController::~DetailViewController() = default;

void DetailViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::white(244 / 255.0));
}
