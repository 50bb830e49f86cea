// The shape of pc_tables.js, which the build writes from the game's own tables (tables/pc_tables.cpp):
// types only, for the check of the page's JavaScript.
export declare const PALETTE: string[];  // "#rrggbb" by PC colour number
export declare const KEYS: { backspace: number; tab: number; enter: number; escape: number };
export declare const SCAN_CODES: Record<
  'home' | 'up' | 'page_up' | 'left' | 'right' | 'end' | 'down' | 'page_down' | 'insert' | 'del' |
  'f1' | 'f2' | 'f3' | 'f4' | 'f5' | 'f6' | 'f7' | 'f8' | 'f9' | 'f10' | 'f11' | 'f12', number>;
export declare const KEY_NUMBERS: { none: number; ctrl_break: number; extended: number };
export declare const STATUS: {
  ctrl_break: number; internal_error: number; out_of_step: number; disk_write_error: number;
};
export declare const SCREEN: { rows: number; max_columns: number };
export declare const SPEAKER: { pit_clock_hz: number; lowest_tone_hz: number };
// The VGA's blink: its frame rate, and the frames a blinking cell and the cursor keep each phase.
export declare const BLINK: { frame_hz: number; text_frames: number; cursor_frames: number };
export declare const FILE_FOLDER: string;
export declare const TITLE_TUNE: [number, number][];  // [hz, ms] of each note
export declare const SPLASH_PAUSES_MS: number[];
export declare const LARGEST_RECORD_BYTES: number;  // a longer text is no record, and is not read
