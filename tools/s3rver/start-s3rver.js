// Starts an S3-compatible server on loopback for tests: prints "PORT <n>" once it listens and stops
// when its standard input closes (the test process ended) or on SIGTERM.
// Usage: node start-s3rver.js <data folder> <bucket> [<bucket> ...]
'use strict';
const S3rver = require('s3rver');

const [directory, ...buckets] = process.argv.slice(2);
if (!directory || buckets.length === 0) {
  console.error('usage: start-s3rver.js <data folder> <bucket>...');
  process.exit(2);
}

const server = new S3rver({
  address: '127.0.0.1',
  port: 0,
  silent: true,
  directory,
  configureBuckets: buckets.map((name) => ({ name })),
});

server.run().then(
  ({ port }) => process.stdout.write(`PORT ${port}\n`),
  (error) => {
    console.error(error);
    process.exit(1);
  },
);

const stop = () => server.close().finally(() => process.exit(0));
process.stdin.on('end', stop);
process.stdin.resume();
process.on('SIGTERM', stop);
