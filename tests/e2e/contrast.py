"""Contrast as WCAG 2 defines it, measured on a screenshot's own pixels."""

from collections import Counter


def luminance(rgb):
    """The relative luminance of an sRGB colour given as 0..255 channels."""
    def linear(channel):
        value = channel / 255
        return value / 12.92 if value <= 0.04045 else ((value + 0.055) / 1.055) ** 2.4
    red, green, blue = (linear(channel) for channel in rgb)
    return 0.2126 * red + 0.7152 * green + 0.0722 * blue


def ratio(first, second):
    """The contrast ratio of two colours, 1 to 21."""
    darker, lighter = sorted((luminance(first), luminance(second)))
    return (lighter + 0.05) / (darker + 0.05)


def box_pixels(image, left, top, right, bottom):
    return [tuple(image.pixel(x, y)) for y in range(top, bottom) for x in range(left, right)]


def text_contrast(image, box):
    """(text colour, background colour, ratio) of the text inside a box (a
    Word of the screenshot). The background is the box's commonest colour;
    the text's is that of the pixel furthest from it in contrast: the
    thickest parts of the glyphs cover whole pixels, so some show the text's
    colour unblended (were none to, the figure would only come out lower)."""
    pixels = box_pixels(image, round(box.left), round(box.top), round(box.right), round(box.bottom))
    background = Counter(pixels).most_common(1)[0][0]
    text = max(pixels, key=lambda pixel: ratio(pixel, background))
    return text, background, ratio(text, background)
