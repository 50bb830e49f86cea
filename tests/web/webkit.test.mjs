// The browser edition in WebKit (Debian's WebKitGTK through WebKitWebDriver): the cases of every
// engine (engines.mjs).
import { testEngine } from './engines.mjs';

testEngine('webkit');
