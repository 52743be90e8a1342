import { describe, expect, it } from 'vitest';
import { formatModelSize } from '../byte-size';
import { downloadFailureText, downloadPercent, downloadProgressText, hasDedicatedGpu, installedSize } from './model-rules';

describe('model sizes', () => {
  it.each([
    [0, '0 B'],
    [undefined, '0 B'],
    [1023, '1023 B'],
    [1536, '1.5 KB'],
    [2.64 * 1024 ** 3, '2.64 GB'],
    [3 * 1024 ** 4, '3 TB'],
  ])('%s bytes read %j', (bytes, text) => {
    expect(formatModelSize(bytes)).toBe(text);
  });
});

describe('download progress', () => {
  it.each([
    [0.4, 1],
    [0, 1],
    [49.5, 50],
    [100, 100],
    [140, 100],
    [undefined, 1],
  ])('%s percent shows %d%%', (percent, shown) => {
    expect(downloadPercent(percent)).toBe(shown);
  });

  it.each([
    [{ stage: 'verifying' }, 'Verifying SHA-256 cryptographic checksum...'],
    [{ stage: 'complete', percent: 100 }, 'Verified local GGUF weights.'],
    [{ stage: 'downloading', downloadedBytes: 1536, totalBytes: 1048576, speedBytesPerSec: 0 }, 'Downloading (1.5 KB / 1 MB)'],
    [{ stage: 'downloading', downloadedBytes: 1536, totalBytes: 1048576, speedBytesPerSec: 2048 }, 'Downloading (1.5 KB / 1 MB) · 2 KB/s'],
  ])('%j reads %j', (event, text) => {
    expect(downloadProgressText(event)).toBe(text);
  });
});

describe('a failed download', () => {
  it.each([
    ['Model download cancelled by user.', 'toval', null],
    [new Error('Download CANCELLED'), 'oskel', null],
    ['Checksum mismatch', 'toval', 'Checksum mismatch'],
    ['', 'oskel', 'Failed to download Oskel model weights.'],
    [null, 'toval', 'Failed to download Toval model weights.'],
  ] as const)('%j on %s shows %j', (failure, persona, shown) => {
    expect(downloadFailureText(failure, persona)).toBe(shown);
  });
});

describe('the status', () => {
  const status = (extra: Record<string, unknown>) => ({ oskelAvailable: false, tovalAvailable: false, networkProhibited: false, ...extra });

  it.each([
    [status({ isDedicatedGpu: true, hardwareProfile: { isDedicatedGpu: false } }), true],
    [status({ hardwareProfile: { isDedicatedGpu: true } }), true],
    [status({}), false],
    [null, false],
  ])('%j has dedicated graphics: %s', (given, dedicated) => {
    expect(hasDedicatedGpu(given)).toBe(dedicated);
  });

  it.each([
    [status({ tovalAvailable: true, tovalSizeBytes: 4096 }), 4096],
    [status({ tovalAvailable: true, tovalSizeBytes: 0 }), null],
    [status({ tovalAvailable: false, tovalSizeBytes: 4096 }), null],
    [null, null],
  ])('%j has Toval installed with %s bytes', (given, size) => {
    expect(installedSize(given, 'toval')).toBe(size);
  });
});
