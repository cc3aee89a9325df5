// Any part without a renderer of its own: its members of the state as a table.
function flatten(value, prefix, rows) {
  if (value !== null && typeof value === 'object' && !Array.isArray(value)) {
    for (const [key, inner] of Object.entries(value)) flatten(inner, prefix ? `${prefix}.${key}` : key, rows);
  } else {
    rows.push([prefix, Array.isArray(value) ? value.join(' ') : String(value)]);
  }
  return rows;
}

export const generic = {
  place: 'panel',
  create(container, { part }) {
    container.classList.add('generic');
    const title = document.createElement('h2');
    title.textContent = `${part.id} (${part.type})`;
    const table = document.createElement('table');
    container.append(title, table);
    return (members) => {
      table.replaceChildren(
        ...flatten(members, '', []).map(([key, text]) => {
          const row = document.createElement('tr');
          for (const cell of [key, text]) {
            const td = document.createElement('td');
            td.textContent = cell;
            row.append(td);
          }
          return row;
        }),
      );
    };
  },
};
