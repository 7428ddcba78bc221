// Pens.
#include "gdi.h"

using namespace coredll;
using namespace coredll::gdi;

namespace coredll::gdi {

std::optional<gfx::Pen> ResolvePen(DC* dc)
{
    auto* p = FindAs<Pen>(dc->s.pen, OBJ_PEN);
    if (!p || p->style == PS_NULL) return std::nullopt;
    gfx::Pen pen;
    pen.colour = Colour(p->colour);
    pen.width = std::max(1, p->width);
    // CE draws solid, dashed and null pens; the other dash styles come out dashed.
    pen.style = p->style == PS_SOLID || p->style == PS_INSIDEFRAME ? gfx::kPenSolid
                                                                     : gfx::kPenDash;
    return pen;
}

}  // namespace coredll::gdi

extern "C" {

HPEN WINAPI CreatePen(int style, int width, COLORREF colour)
{
    int s = style & PS_STYLE_MASK;
    if (s > PS_INSIDEFRAME || width < 0 || width > 32767) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (s == PS_NULL) return static_cast<HPEN>(GetStockObject(NULL_PEN));
    auto p = std::make_unique<Pen>();
    p->type = OBJ_PEN;
    p->style = s;
    p->width = width;
    p->colour = colour & 0x00FFFFFF;
    Guard g(Lock());
    return static_cast<HPEN>(Insert(std::move(p)));
}

HPEN WINAPI CreatePenIndirect(const LOGPEN* lp)
{
    if (!lp) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreatePen(int(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

}  // extern "C"
