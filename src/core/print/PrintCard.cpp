// Print manager card layout: headings, title, picture block and body pages of one card, and the
// loading of its picture.
#include "core/print/PrintManager.h"
#include "host/Jpeg.h"
#include "platform/DebugLog.h"

namespace Vorngen {

namespace {

using host::CPrintFont;
using host::PrintRect;

// Lays out one card on the open printer device and draws it, with further pages for a long body.
// PrintCardPages first works out the rectangles, loads the picture, creates the fonts and cuts the
// body into pieces; only then does it start a page, so a failure on the way adds no page to the
// document. Sizes are thousandths of the page's width or height, which lets the layout follow the
// device's resolution. The caller opens and ends the document around it.
constexpr const char* kFace = "Arial";
constexpr int kWeight = 400;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

PrintRect Rect(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) {
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
          static_cast<int>(bottom)};
}

void MoveDown(PrintRect& r, int by) {
  r.top += by;
  r.bottom += by;
}

// Draws text in a copy of the rectangle with a font.
void Draw(host::CPrintDevice& dc, CPrintFont* font, std::string_view text, PrintRect rect,
          uint32_t flags) {
  dc.SelectFont(font);
  dc.DrawText(text, rect, flags);
}

void BlankPage(host::CPrintDevice& dc, const PrintRect& page) {
  dc.FillRect(page, kWhite);
  dc.FrameRect(page, kBlack);
}

}  // namespace

bool CPrintManager::LoadPicture(const char* file, CPrintPicture& picture, bool greyscale) {
  if (!file || !m_services) return false;
  std::vector<uint8_t> bytes;
  if (!m_services->ReadFile(file, bytes)) {
    LogMessage("CPrintManager \\ LoadPicture : Impossible de lire l'image %s !\n", file);
    return false;
  }
  // Decoding into a local leaves the caller's picture as it was when the decoder fails; the move
  // at the end hands the pixels over without a copy.
  CPrintPicture decoded;
  if (!host::DecodeJpegBgr24(bytes.data(), bytes.size(), decoded.width, decoded.height,
                             decoded.pixels)) {
    LogMessage("Jpg %d\n", host::JpegLastErrorCode());
    return false;
  }
  if (greyscale) {
    ConvertRowsToGrey(decoded.pixels.data(), static_cast<uint32_t>(decoded.width),
                      static_cast<uint32_t>(decoded.height));
  }
  picture = std::move(decoded);
  return true;
}

bool CPrintManager::PrintCardPages(const char* heading1, const char* heading2, const char* title,
                                   const char* body, const char* pictureText, const char* caption,
                                   const char* pictureFile) {
  host::CPrintDevice* dc = m_printerDC.get();
  if (!dc) return false;
  // A title without a body, or a body without a title, counts as no text part. Headings are drawn
  // with the text part only, so they never print alone or above a lone picture.
  const bool textPart = title && body;
  // A card without a picture has an empty file name: it prints its text part alone.
  const bool picturePart = caption && pictureFile && *pictureFile;
  if (!textPart && !picturePart) return false;

  // Geometry in device units, every division rounding down.
  const uint32_t W = static_cast<uint32_t>(dc->Width());
  const uint32_t H = static_cast<uint32_t>(dc->Height());
  // Multiplying before dividing keeps the precision. A page of 2000 x 3000 gives mx 40, my 60, h1
  // 108, h2 90, th 78 and g 48.
  const uint32_t mx = W * 20 / 1000;
  const uint32_t my = H * 20 / 1000;
  const uint32_t h1 = H * 36 / 1000;
  const uint32_t h2 = H * 30 / 1000;
  const uint32_t th = H * 26 / 1000;
  const uint32_t g = H * 16 / 1000;

  const PrintRect page = Rect(0, 0, W, H);
  const PrintRect continuation = Rect(mx, my, W - mx, H - my);
  const bool hasHeading2 = heading1 && heading2;
  const PrintRect heading1Rect = Rect(mx, my, W - mx, my + h1);
  const PrintRect heading2Rect = Rect(mx, my + h1, W - mx, my + h1 + h2);
  // Without headings the title starts at the top margin, otherwise two margins below the lower
  // heading. With H = 3000 that is 60 without headings, 288 with one and 378 with both. A second
  // heading without a first is ignored.
  uint32_t t = my;
  if (heading1)
    t = static_cast<uint32_t>((hasHeading2 ? heading2Rect : heading1Rect).bottom) + 2 * my;
  const PrintRect titleRect = Rect(mx, t, W - mx, t + th);

  // Created ahead of the other fonts because the text under the picture is measured with it during
  // layout.
  std::unique_ptr<CPrintFont> pictureFont = CPrintFont::Create(kFace, H * 14 / 1000, kWeight);
  if (!pictureFont) {
    LogMessage("CPrintManager \\ PrintCardPages : Police %s introuvable !\n", kFace);
    return false;
  }

  CPrintPicture picture;
  PrintRect pictureRect;
  PrintRect pictureTextRect;
  PrintRect captionRect;
  if (picturePart) {
    if (!LoadPicture(pictureFile, picture, m_greyscale)) return false;
    const float aspect = static_cast<float>(picture.width) / static_cast<float>(picture.height);
    uint32_t ph = 0;
    uint32_t top = my;
    if (textPart) {
      ph = H * 316 / 1000;
      top = static_cast<uint32_t>(titleRect.bottom) + my;
    } else {
      // Alone on the page, the picture gets the height between the margins less one row for the
      // caption and four for its text: with H = 3000, 2832 and then 2640.
      ph = H - 2 * my - g;
      if (pictureText) ph -= 4 * g;
    }
    uint32_t pw = static_cast<uint32_t>(static_cast<float>(ph) * aspect);
    // A picture too wide for the margins takes the full width, and its height is worked out again
    // to keep the proportions. On a page of 2000 x 3000, a 3:2 picture of height 2640 would be
    // 3960 wide, so it becomes 1920 x 1280.
    if (pw > W - 2 * mx) {
      pw = W - 2 * mx;
      ph = static_cast<uint32_t>(static_cast<float>(pw) / aspect);
    }
    const uint32_t left = (W - pw) / 2;
    pictureRect = Rect(left, top, left + pw, top + ph);

    uint32_t k = 0;
    if (pictureText) {
      dc->SelectFont(pictureFont.get());
      pictureTextRect = pictureRect;
      pictureTextRect.top = pictureRect.bottom;
      // Tries one to four rows of height g and stops at the first height that holds the text.
      for (k = 1; k <= 4; ++k) {
        pictureTextRect.bottom = pictureRect.bottom + static_cast<int>(k * g);
        // DT_CALCRECT draws nothing and writes the measured size into the rectangle, so a copy is
        // passed to keep the width and the height under trial.
        PrintRect measured = pictureTextRect;
        dc->DrawText(pictureText, measured,
                     host::DT_CALCRECT | host::DT_NOCLIP | host::DT_WORDBREAK);
        if (measured.bottom <= pictureTextRect.bottom) break;
      }
      // A text too tall for four rows ends the loop with k = 5 while its rectangle has four; the
      // centring below needs the two to agree.
      if (k > 4) k = 4;
    }
    if (!textPart) {
      // Centres the picture block on the page.
      const int shift = static_cast<int>((H - 2 * my - ph - g - k * g) / 2);
      MoveDown(pictureRect, shift);
      MoveDown(pictureTextRect, shift);
    }
    // Read after the shift, so the caption follows the moved block.
    const int c = pictureText ? pictureTextRect.bottom : pictureRect.bottom;
    captionRect = {pictureRect.left, c, pictureRect.right, c + static_cast<int>(g)};
  }
  const PrintRect bodyRect =
      Rect(mx, static_cast<uint32_t>((picturePart ? captionRect : titleRect).bottom) + my, W - mx,
           H - my);

  std::unique_ptr<CPrintFont> heading1Font = CPrintFont::Create(kFace, H * 36 / 1000, kWeight);
  std::unique_ptr<CPrintFont> heading2Font = CPrintFont::Create(kFace, H * 28 / 1000, kWeight);
  std::unique_ptr<CPrintFont> titleFont = CPrintFont::Create(kFace, H * 26 / 1000, kWeight);
  std::unique_ptr<CPrintFont> bodyFont = CPrintFont::Create(kFace, H * 20 / 1000, kWeight);
  std::unique_ptr<CPrintFont> captionFont = CPrintFont::Create(kFace, H * 14 / 1000, kWeight);
  if (!heading1Font || !heading2Font || !titleFont || !bodyFont || !captionFont) {
    // The device may still have the picture font selected, and that font is freed on return.
    dc->SelectFont(nullptr);
    LogMessage("CPrintManager \\ PrintCardPages : Police %s introuvable !\n", kFace);
    return false;
  }

  // The body, without its link markup, cut into pages.
  std::string text;
  std::vector<std::string_view> pieces;
  if (textPart) {
    text = body;
    StripLinks(text, dc->CodePage());
    // This view and the pieces point into text, so the markup must be gone before and the string
    // must stay unchanged until the last page is drawn.
    std::string_view remaining = text;
    while (!remaining.empty() && static_cast<int>(pieces.size()) < kMaxBodyPages) {
      size_t length = 0;
      size_t rest = kNoRest;
      // The first piece has to fit below the title or caption; later ones get the whole page
      // inside the margins.
      FitText(remaining, *dc, pieces.empty() ? bodyRect : continuation, bodyFont.get(), length,
              rest);
      // Without progress the loop would not end; what remains is logged as cut.
      if (length == 0) break;
      pieces.push_back(remaining.substr(0, length));
      remaining = rest == kNoRest ? std::string_view() : remaining.substr(rest);
    }
    if (!remaining.empty()) {
      LogMessage(
          "CPrintManager \\ PrintCardPages : Texte coupé après %d page(s), %zu octet(s) non "
          "imprimé(s) !\n",
          static_cast<int>(pieces.size()), remaining.size());
    }
  }

  dc->StartPage();
  BlankPage(*dc, page);
  if (textPart) {
    const uint32_t headingFlags = host::DT_SINGLELINE | host::DT_VCENTER | host::DT_CENTER;
    if (heading1) Draw(*dc, heading1Font.get(), heading1, heading1Rect, headingFlags);
    if (hasHeading2) Draw(*dc, heading2Font.get(), heading2, heading2Rect, headingFlags);
    Draw(*dc, titleFont.get(), title, titleRect, host::DT_SINGLELINE | host::DT_VCENTER);
    if (!pieces.empty()) {
      Draw(*dc, bodyFont.get(), pieces[0], bodyRect, host::DT_NOCLIP | host::DT_WORDBREAK);
    }
  }
  if (picturePart) {
    host::PrintBitmap bitmap;
    bitmap.pixels = picture.pixels.data();
    bitmap.width = picture.width;
    bitmap.height = picture.height;
    // Decoded rows are packed, with no padding to a multiple of four: a width of 5 gives 15 bytes.
    bitmap.pitchBytes = picture.width * 3;
    bitmap.bytesPerPixel = 3;
    dc->StretchBitmap(bitmap, pictureRect);
    dc->FrameRect(pictureRect, kBlack);
    if (pictureText) {
      Draw(*dc, pictureFont.get(), pictureText, pictureTextRect,
           host::DT_NOCLIP | host::DT_WORDBREAK);
    }
    Draw(*dc, captionFont.get(), caption, captionRect, host::DT_SINGLELINE | host::DT_VCENTER);
  }
  dc->EndPage();

  // Piece 0 is already on the first page. These pages carry body text only, without headings or
  // title.
  for (size_t i = 1; i < pieces.size(); ++i) {
    dc->StartPage();
    BlankPage(*dc, page);
    Draw(*dc, bodyFont.get(), pieces[i], continuation, host::DT_NOCLIP | host::DT_WORDBREAK);
    dc->EndPage();
  }
  // The fonts end with this call, but the device lives on for the next card and must not keep one
  // selected.
  dc->SelectFont(nullptr);
  return true;
}

}  // namespace Vorngen
