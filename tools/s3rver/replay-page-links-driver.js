// Opens the replay page in headless Chromium once for each link fragment given and prints what the page
// says, so the tests can check that every malformed link gets the page's own message.
// Usage: node replay-page-links-driver.js <web/replay folder> <fragment>...
// Output lines: "LINK <index> <message shown>", "PAGEERROR <index> <error>", "DONE".
'use strict';
const { withReplayPage, runDriver } = require('./replay-page-host');

const [webRoot, ...fragments] = process.argv.slice(2);

async function main() {
  await withReplayPage(webRoot, {}, async (browser, origin) => {
    for (const [index, fragment] of fragments.entries()) {
      const page = await browser.newPage();
      page.on('pageerror', (error) => console.log(`PAGEERROR ${index} ${error.message.split('\n')[0]}`));
      await page.goto(`${origin}/#${fragment}`);
      // The page has settled once its message shows, or after a while when it never does.
      await page.waitForSelector('#message:not([hidden])', { timeout: 3000 }).catch(() => {});
      const shown = await page.$eval('#message', (m) => (m.hidden ? '' : m.textContent));
      console.log(`LINK ${index} ${shown}`);
      await page.close();
    }
    console.log('DONE');
  });
}

runDriver(main);
