// @ts-check
// The size of the PC screen in the room the page leaves it. The 720x400 dots of the text screen
// stand on a 4:3 monitor, so a dot is 1.35 times as tall as it is wide. Where the room allows, each
// dot takes a whole number of device pixels across and down (3 by 4, 6 by 8...: every stroke as
// thick as the others, within 2 % of 4:3); elsewhere the screen is the largest exact 4:3 that fits,
// and the browser's scaling makes some dots a device pixel wider than others.
const DOTS_ACROSS = 720;
const DOTS_DOWN = 400;
const ASPECT = 4 / 3;
const ASPECT_TOLERANCE = 0.02;
const MOST_PIXELS_DOWN = 16;  // device pixels a dot, far beyond any screen there is

// Whole scales, largest first: [device pixels across a dot, device pixels down a dot].
const WHOLE_SCALES = Array.from({ length: MOST_PIXELS_DOWN }, (_, i) => MOST_PIXELS_DOWN - i)
  .map((down) => [Math.round((down * DOTS_DOWN * ASPECT) / DOTS_ACROSS), down])
  .filter(([across, down]) => across > 0 && Math.abs((across * DOTS_ACROSS) / (down * DOTS_DOWN) / ASPECT - 1) <= ASPECT_TOLERANCE);

// room: {left, top, width, height} in CSS pixels; ratio: device pixels a CSS pixel. The screen's
// place and size in CSS pixels within the room, on whole device pixels, centred; scale says
// how: "3x4" (device pixels a dot) or "fit".
export function fitScreen(room, ratio) {
  const across = room.width * ratio;
  const down = room.height * ratio;
  const whole = WHOLE_SCALES.find(([a, d]) => a * DOTS_ACROSS <= across && d * DOTS_DOWN <= down);
  let width;
  let height;
  let scale;
  if (whole) {
    [width, height] = [whole[0] * DOTS_ACROSS, whole[1] * DOTS_DOWN];
    scale = `${whole[0]}x${whole[1]}`;
  } else {
    width = Math.floor(Math.min(across, down * ASPECT));
    height = Math.floor(width / ASPECT);
    scale = 'fit';
  }
  // Centred, with its corner on a device pixel of the window.
  const left = Math.round(room.left * ratio + (across - width) / 2) - room.left * ratio;
  const top = Math.round(room.top * ratio + (down - height) / 2) - room.top * ratio;
  return { left: left / ratio, top: top / ratio, width: width / ratio, height: height / ratio, scale };
}
