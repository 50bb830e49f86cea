// The game's WebAssembly module as emscripten builds it (web/CMakeLists.txt: -sMODULARIZE,
// -sEXPORT_ES6, the exported functions and runtime methods): what the page uses of it. Types
// only, for the check of the page's JavaScript; the build writes pallerokamu.js itself.
export interface GameFiles {
  mkdir(path: string): void;
  writeFile(path: string, data: Uint8Array): void;
  readFile(path: string): Uint8Array;
}

export interface Game {
  FS: GameFiles;
  ccall(name: 'pallerokamu_replay', returns: null, types: [], args: [], options: { async: true }): Promise<void>;
  // One game; the argument is 1 where the page holds the time of day (?time=).
  ccall(name: 'pallerokamu_run', returns: null, types: ['number'], args: [number],
        options: { async: true }): Promise<void>;
  // Why /replay.record cannot be replayed; '' when it can.
  ccall(name: 'pallerokamu_replay_refusal', returns: 'string', types: [], args: []): string;
  // The key number of a Unicode code point typed (pc_tables.js KEY_NUMBERS).
  _pallerokamu_key(unicode: number): number;
}

export default function createGame(options: {
  page: Partial<import('./game.js').PageBridge>;
  print(text: string): void;
  printErr(text: string): void;
  wasmBinary?: Uint8Array;  // the .wasm's bytes, when the page has fetched them itself
  locateFile?(file: string): string;
}): Promise<Game>;
