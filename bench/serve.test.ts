import { describe, expect, it } from 'vitest';
import { parseBenchmarkReport } from './serve';

const report = (benchmarks: object[]) => JSON.stringify({ context: {}, benchmarks });

describe('parseBenchmarkReport', () => {
  it.each([
    ['ns', 412_800, 412.8],
    ['us', 412.8, 412.8],
    ['ms', 0.4128, 412.8],
    ['s', 0.0004128, 412.8],
  ])('turns %s into microseconds', (unit, time, microseconds) => {
    const [timing] = parseBenchmarkReport(
      report([
        { name: 'serve_every_file', run_type: 'iteration', real_time: time, time_unit: unit },
      ]),
    );
    expect(timing!.name).toBe('serve_every_file');
    expect(timing!.microseconds).toBeCloseTo(microseconds, 6);
  });

  it('keeps the runs and drops repetition aggregates', () => {
    const timings = parseBenchmarkReport(
      report([
        { name: 'serve_every_file', run_type: 'iteration', real_time: 400, time_unit: 'us' },
        { name: 'serve_every_file_mean', run_type: 'aggregate', real_time: 401, time_unit: 'us' },
        { name: 'serve_one_file:/index.html', real_time: 6, time_unit: 'us' },
      ]),
    );
    expect(timings.map((timing) => timing.name)).toEqual([
      'serve_every_file',
      'serve_one_file:/index.html',
    ]);
  });

  it('refuses a time unit it does not know', () => {
    expect(() =>
      parseBenchmarkReport(report([{ name: 'x', real_time: 1, time_unit: 'fortnights' }])),
    ).toThrow(/fortnights/);
  });
});
