// Carries the Qt headers that every suite includes, compiled once and shared.
